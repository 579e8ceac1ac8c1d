# The references beside this file are imported by the tests; the package
# itself comes from the build tree (ctest sets PYTHONPATH), and each test
# file is skipped when it is not built.
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
