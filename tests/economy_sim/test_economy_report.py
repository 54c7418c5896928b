"""The report of one cohort and the side-by-side report of two (another reward table):
every plot is in the HTML as a PNG, every table is there and in its CSV."""
import base64
import csv
import html.parser
import json
import os
import unittest

import common
import report


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.plots, self.tables, self.headers, self.links = {}, {}, {}, []
        self._table = None
        self._rows = 0
        self._in_th = False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "img" and "data-plot" in a:
            self.plots[a["data-plot"]] = a
        elif tag == "table":
            self._table = a.get("data-table")
            self.tables[self._table] = 0
            self.headers[self._table] = []
        elif tag == "tr" and self._table:
            self.tables[self._table] += 1
        elif tag == "th":
            self._in_th = True
        elif tag in ("link", "script") or (tag == "img" and not a.get("src", "").startswith("data:")):
            self.links.append((tag, a))

    def handle_endtag(self, tag):
        if tag == "table":
            self._table = None
        elif tag == "th":
            self._in_th = False

    def handle_data(self, data):
        if self._in_th and self._table:
            self.headers[self._table].append(data)


def parse(out):
    page = Page()
    with open(os.path.join(out, "report.html")) as f:
        page.feed(f.read())
    return page


class ReportTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = common.Scratch()
        cls.a, _ = cls.s.cohort("shipped", players=4, days=2)
        table = common.load_json(os.path.join(common.SOURCE, "assets", "JsonFile", "Reward.json"))
        table[3]["value"] = 0.35  # id 4, the first entry of pool 2
        rewards = common.write_json(os.path.join(cls.s.path, "rewards.json"), table)
        cls.b, _ = cls.s.cohort("retuned", players=4, days=2, extra=("--rewards", rewards))

    def check_page(self, out, labels=None):
        page = parse(out)
        self.assertEqual(page.links, [], "the report must not load anything from outside")
        for name, _ in report.PLOTS:
            self.assertIn(name, page.plots)
            img = page.plots[name]
            data = base64.b64decode(img["src"].split(",", 1)[1])
            self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n", name)
            self.assertEqual(common.read(os.path.join(out, img["data-file"])), data, name)
        for name, _ in report.TABLES:
            self.assertGreater(page.tables.get(name, 0), 1, f"table {name} has no rows")
            with open(os.path.join(out, name + ".csv")) as f:
                rows = list(csv.reader(f))
            if labels:  # each HTML cell holds both cohorts and the difference of one CSV measure
                self.assertEqual([g for g, _ in report.grouped_columns(rows[0], labels)], page.headers[name], name)
                self.assertEqual(sum(len(c) for _, c in report.grouped_columns(rows[0], labels)), len(rows[0]))
            else:
                self.assertEqual(rows[0], page.headers[name], name)
            self.assertEqual(len(rows), page.tables[name], name)  # header + rows in both
        return page

    def test_one_cohort_has_every_plot_and_table(self):
        out = os.path.join(self.s.path, "report1")
        common.economy("report", os.path.join(self.a, "results.jsonl"), "--out", out)
        self.check_page(out)
        with open(os.path.join(out, "grants_by_id.csv")) as f:
            by_id = {int(r["id"]): r for r in csv.DictReader(f)}
        # Pools 4 and 6 open on the eighth login day: two days never reach them.
        table = common.load_json(os.path.join(self.a, "cohort.json"))["rewards"]["table"]
        late = [e["id"] for e in table if e["pool_id"] == 4] + [16, 17, 18]
        for rid in late:
            self.assertEqual(by_id[rid]["never_paid"], "True", rid)
        self.assertEqual(by_id[2]["never_paid"], "False")
        self.assertEqual(by_id[1]["grants"], "4")
        with open(os.path.join(out, "daily.csv")) as f:
            daily = list(csv.DictReader(f))
        with open(os.path.join(self.a, "results.jsonl")) as f:
            rows = [json.loads(line) for line in f]
        played1 = [float(r["cash_earned"]) for r in rows if r["day"] == 1]
        self.assertAlmostEqual(float(daily[0]["cash_mean"]), sum(played1) / len(played1), places=5)

    def test_two_cohorts_side_by_side_with_differences(self):
        out = os.path.join(self.s.path, "report2")
        common.economy("report", os.path.join(self.a, "results.jsonl"), os.path.join(self.b, "results.jsonl"),
                       "--out", out, "--label", "shipped", "--label", "retuned")
        page = self.check_page(out, ["shipped", "retuned"])
        with open(os.path.join(out, "daily.csv")) as f:
            daily_header = next(csv.reader(f))
        self.assertIn("cash_mean [shipped]", daily_header)
        self.assertIn("cash_mean [retuned]", daily_header)
        self.assertIn("cash_mean diff", daily_header)
        self.assertIn("cash_mean", page.headers["daily"])
        with open(os.path.join(out, "grants_by_id.csv")) as f:
            id4 = [r for r in csv.DictReader(f) if r["id"] == "4"][0]
        self.assertEqual((id4["value [shipped]"], id4["value [retuned]"]), ("0.1", "0.35"))
        self.assertGreater(float(id4["cash_paid diff"]), 0)
        with open(os.path.join(out, "grants_by_id.csv")) as f:
            self.assertNotIn("value", next(csv.reader(f)))  # differs, so a column per cohort

    def test_the_report_opens_with_its_answers_in_money_and_percentages(self):
        small, _ = self.s.cohort("small", players=2, days=2)
        out = os.path.join(self.s.path, "report3")
        common.economy("report", os.path.join(self.a, "results.jsonl"), os.path.join(small, "results.jsonl"),
                       "--out", out, "--label", "four", "--label", "two", "--cash-out-threshold", "1")
        with open(os.path.join(out, "report.html")) as f:
            text = f.read()
        body = text[text.index("<body>"):]
        # The answers come before any cohort detail, table or plot.
        self.assertLess(body.index('<section id="headline">'), body.index("<img"))
        self.assertLess(body.index('<section id="headline">'), body.index('data-table="summary"'))
        self.assertLess(body.index("The cohorts differ in size (4 vs 2 players"), body.index("<section"))
        headline = body[body.index('<section id="headline">'):body.index("</section>")]
        self.assertRegex(headline, r"(PASS</span>: all \d+ promises hold|FAIL</span>: \d+ of \d+ promises broken)")
        self.assertRegex(headline, r"Withdrawn at the \$1\.00 cash-out threshold / estimated ad revenue</td><td>"
                                   r"\$[\d,.]+ / \$[\d,.]+ = <b>[\d.]+x</b>")
        self.assertRegex(headline, r"Day 1: players whose day's cash ran out.*</td><td>\d+\.\d%;")
        summary = body[body.index('data-table="summary"'):]
        summary = summary[:summary.index("</table>")]
        # Both cohorts in one cell, then their difference.
        self.assertRegex(summary, r"cash paid per installed player \(lifetime, mean\)</td><td>\$\d+\.\d\d<br>"
                                  r"\$\d+\.\d\d<br><span class=\"d\">[-+]\$\d+\.\d\d</span></td>")
        self.assertRegex(summary, r"share of player-days whose cash ran out</td><td>\d+\.\d%<br>\d+\.\d%<br>"
                                  r"<span class=\"d\">[-+]\d+\.\d pp</span></td>")
        with open(os.path.join(out, "summary.csv")) as f:
            self.assertNotRegex(f.read(), r"\d\.\d{7,}")  # no float noise in the CSV
        with open(os.path.join(out, "grants_by_id.csv")) as f:
            first_launch = [r for r in csv.DictReader(f) if r["id"] == "24"][0]
        self.assertEqual(first_launch["players_reached [four]"], "4")  # every player got the first-launch reward
        game = common.load_json(os.path.join(small, "cohort.json"))["game"]
        self.assertEqual(len(game["program_sha256"]), 64)
        self.assertEqual(len(game["levels_sha256"]), 64)

    def test_unreadable_results_are_refused_with_the_reason(self):
        bad = os.path.join(self.s.path, "bad.jsonl")
        with open(bad, "w") as f:
            f.write("{not json\n")
        p = common.economy("report", bad, "--out", os.path.join(self.s.path, "r"), check=False)
        self.assertEqual(p.returncode, 2)
        self.assertIn("not a JSON line", p.stderr)


if __name__ == "__main__":
    unittest.main()
