"""Waiting for a condition and ending a child process: the one way the Python harness does each."""

import subprocess
import time


def wait_for(seconds, check):
    """True as soon as check() is, False once the seconds are up."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if check():
            return True
        time.sleep(0.05)
    return False


def end_process(process, seconds=10):
    """Asks the process to end, and kills it if it has not within the given seconds. A process
    that has already ended is only reaped."""
    process.terminate()
    try:
        process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
