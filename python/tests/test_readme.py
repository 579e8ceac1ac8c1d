"""The session of python/README.md and the package's docstring run as
doctests, so that the tutorial stays true."""

import doctest
import os

import pytest

zpoly64 = pytest.importorskip("zpoly64")

README = os.path.join(os.path.dirname(__file__), "..", "README.md")


def test_readme_session():
    result = doctest.testfile(README, module_relative=False)
    assert result.attempted > 10 and result.failed == 0


def test_package_docstring():
    result = doctest.testmod(zpoly64)
    assert result.attempted > 0 and result.failed == 0
