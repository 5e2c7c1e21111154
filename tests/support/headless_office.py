"""Runs LibreOffice headless for a test: its own profile, in its own process
group, killed by that group's id when it overruns or leaves anything behind,
so no office outlives the test."""
import os
import signal
import subprocess
import sys


def convert(soffice, profile, arguments, seconds, env=None):
    """soffice --headless with the given profile folder and arguments (filters,
    --convert-to, --outdir, sources); exits the test on a time-out or failure."""
    command = [soffice, "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
               "--nologo", "--nolockcheck"] + arguments
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               start_new_session=True)
    try:
        output, _ = process.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        sys.exit("LibreOffice did not finish within %d s" % seconds)
    finally:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    if process.returncode != 0:
        sys.exit("LibreOffice failed (%d): %s" % (process.returncode, output.decode(errors="replace")))
