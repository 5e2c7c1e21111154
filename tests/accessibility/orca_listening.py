"""What the Orca checkers share: the checks they count (a check Orca 43 with
Qt 6.4 cannot be made to say is reported as a limit and never fails), keys
pressed with what Orca says in answer collected, and the run of a whole
session that stops all it started even when ended by a signal or over its own
limit. A checker imports it from its own folder, with orca_session."""

import signal
import time

from orca_session import OrcaSession, SessionError

failures = []
limits = []


def check(condition, what, limit=None):
    """`limit`: why Orca 43 with Qt 6.4 does not say it; then it never fails."""
    if condition:
        print("ok      " + what, flush=True)
    elif limit:
        print("LIMIT   %s (%s)" % (what, limit), flush=True)
        limits.append(what)
    else:
        print("FAIL    " + what, flush=True)
        failures.append(what)
    return condition


def predicate(wanted):
    """A predicate on an utterance: `wanted` itself, or holding it as a substring."""
    return wanted if callable(wanted) else (lambda text: wanted in text)


def said(spoken, wanted):
    return any(predicate(wanted)(text) for text in spoken)


class Listener:
    """Presses keys and collects what Orca says in answer."""

    def __init__(self, session, key_column=28):
        self.session = session
        self.log = session.log
        self._key_column = key_column

    def press(self, *keys, expect=(), seconds=10.0, quiet=0.5):
        """Presses keys, waits for every utterance in `expect` (predicates or
        substrings) and then until Orca falls quiet; prints and returns all it said."""
        mark = self.log.mark()
        self.session.keys(*keys)
        for wanted in expect:
            self.log.wait_speech(predicate(wanted), mark, seconds)
        spoken = self.log.settle(mark, quiet=quiet)
        print("  %-*s -> %r" % (self._key_column, " ".join(keys), spoken), flush=True)
        return spoken


class Stopped(Exception):
    pass


_STOPPING_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGALRM)


def run_session(run, overall_seconds, keep_folder=None):
    """Starts a session, calls run(session), stops the session and prints the
    outcome; the exit status: 0 when every check held. `overall_seconds` is the
    whole run's own limit, below the test's timeout, so the session is stopped
    by this program rather than left behind when it is ended."""

    def stop(signum, _frame):
        # Once: the way out, which stops the session, is not cut short again.
        for sig in _STOPPING_SIGNALS:
            signal.signal(sig, signal.SIG_IGN)
        raise Stopped("ended by signal %d" % signum if signum != signal.SIGALRM
                      else "over its limit of %d s" % overall_seconds)

    started = time.monotonic()
    # Ended from outside (a timeout, Ctrl+C) or over its limit, it still
    # stops everything it started, by the way out of the session.
    for sig in _STOPPING_SIGNALS:
        signal.signal(sig, stop)
    signal.alarm(overall_seconds)
    try:
        with OrcaSession(keep_folder=keep_folder) as session:
            try:
                session.start()
                run(session)
            except (SessionError, Stopped) as error:
                check(False, "the session runs: %s" % error)
            finally:
                if failures:
                    print("--- the end of Orca's log ---\n" + session.tail(60))
    except SessionError as error:
        check(False, "the session starts: %s" % error)
    print("%.1f s" % (time.monotonic() - started))
    if limits:
        print("%d check(s) beyond what Orca 43 with Qt 6.4 can say" % len(limits))
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0
