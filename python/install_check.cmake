# cmake -P script of the python_install test: installs the build tree under
# DESTDIR and imports zpoly64 from the installed INSTALL_DIR (relative to
# PREFIX unless absolute).
file(REMOVE_RECURSE ${DESTDIR})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${DESTDIR}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR}
                OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
if(IS_ABSOLUTE "${INSTALL_DIR}")
  set(site ${DESTDIR}${INSTALL_DIR})
else()
  set(site ${DESTDIR}${PREFIX}/${INSTALL_DIR})
endif()
foreach(f __init__.py _poly.py _zpoly64.pyi py.typed)
  if(NOT EXISTS ${site}/zpoly64/${f})
    message(FATAL_ERROR "not installed: ${site}/zpoly64/${f}")
  endif()
endforeach()
# -I: no user site, no PYTHONPATH, and the current directory not on the path.
execute_process(
  COMMAND ${PYTHON} -I -c "
import sys; sys.path.insert(0, '${site}')
import zpoly64
assert zpoly64.__file__.startswith('${site}'), zpoly64.__file__
f = zpoly64.Poly([1, 2, 3], 2**63 - 25)
assert (f * f).coeffs.tolist() == [1, 4, 10, 12, 9]
if hasattr(zpoly64, 'interpolate'):
    g = zpoly64.interpolate(lambda p, x: 3 * x**5 - 1, 1, 5, scalar=True)
    assert list(g) == [(3, (5,)), (-1, (0,))], g
print('installed zpoly64 at', zpoly64.__file__)"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed package does not import: ${rc}")
endif()
