#pragma once
// How the cash service settled one grant request (launchEvent): it paid, it refused
// ("0"), or it answered something that says neither (the grant may or may not be paid).
enum class LaunchOutcome { Paid, Refused, Unclear };
