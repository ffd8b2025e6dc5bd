#!/usr/bin/env python3
"""Runs a command with its standard error on a pseudo-terminal and writes
every byte the terminal received to a file, exactly as the command wrote it
(no line-end translation). With --stdout-too standard output goes to the
same terminal; otherwise it stays where it was. Exits with the command's
exit status.

usage: run_under_terminal.py [--stdout-too] TERMINAL_FILE COMMAND [ARG...]
"""
import os
import pty
import subprocess
import sys
import termios


def main(argv):
    stdout_too = argv[:1] == ["--stdout-too"]
    if stdout_too:
        argv = argv[1:]
    terminal_file, command = argv[0], argv[1:]
    master, slave = pty.openpty()
    attributes = termios.tcgetattr(slave)
    attributes[1] &= ~termios.OPOST  # keep "\n" as it is written
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                             stdout=slave if stdout_too else None, stderr=slave)
    os.close(slave)
    received = bytearray()
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # EIO: every writer has closed the terminal
            break
        if not chunk:
            break
        received += chunk
    os.close(master)
    status = child.wait()
    with open(terminal_file, "wb") as out:
        out.write(received)
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
