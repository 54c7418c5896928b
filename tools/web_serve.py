#!/usr/bin/env python3
"""Serves the page (build/web/) on 127.0.0.1 as a web host would: the .gz copy of a file
to a browser that takes gzip, the wasm type, and revalidation (no-cache), so the service
worker's copy of a file costs a 304 and not a second download.

    tools/web_serve.py ROOT [PORT]    (PORT 0: any free port, printed on the first line)

ZINDLE_SERVE_BYTES=FILE appends "PATH BYTES" for every response body sent (the budgets).
"""
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".webmanifest": "application/manifest+json", ".js": "text/javascript", ".data":
                      "application/octet-stream"}

    def send_head(self):
        f = self.send_head_of_file()
        log = os.environ.get("ZINDLE_SERVE_BYTES")
        if log:
            size = os.fstat(f.fileno()).st_size if f else 0
            with open(log, "a") as out:
                out.write("%s %d\n" % (self.path, size))
        return f

    def send_head_of_file(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        gz = path + ".gz"
        self.gzipped = "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(gz)
        if not self.gzipped:
            return super().send_head()
        try:
            f = open(gz, "rb")
        except OSError:
            return super().send_head()
        st = os.fstat(f.fileno())
        mtime = self.date_time_string(int(os.stat(path).st_mtime))
        if self.headers.get("If-Modified-Since") == mtime:
            f.close()
            self.send_response(304)
            self.end_headers()
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(st.st_size))
        self.send_header("Last-Modified", mtime)
        self.end_headers()
        return f

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("ZINDLE_SERVE_LOG"):
            super().log_message(fmt, *args)


def main():
    root = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=root))
    print("http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
