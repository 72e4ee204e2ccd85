#!/usr/bin/python3
"""Runs bench/mirror_view in a private virtual X session (Xvfb and a compositor, as the desktop tests use),
rendering with OpenGL on Mesa's software rasteriser.

    bench/desktop/mirror_bench.py --build BUILD_DIR [--seconds S]
"""

import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
from nolta_session import Session  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    with Session(os.path.join(build, "tests", "desktop"), bus=False) as s:
        env = s.env()
        env.update({"QSG_RHI_BACKEND": "opengl", "LIBGL_ALWAYS_SOFTWARE": "1", "QT_QPA_PLATFORM": "xcb"})
        done = subprocess.run([os.path.join(build, "bench", "mirror_view"), str(args.seconds)], env=env,
                              timeout=30 * args.seconds + 60)
        return done.returncode


if __name__ == "__main__":
    sys.exit(main())
