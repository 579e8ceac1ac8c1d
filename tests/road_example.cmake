# The road example, run as a user would: at the default size, and at a small
# prime where collisions among nodes are likely to be drawn.
if(TARGET road)
  add_test(NAME road_example COMMAND road)
  add_test(NAME road_example_p101 COMMAND road 60 101)
  set_tests_properties(road_example road_example_p101 PROPERTIES LABELS example)
endif()
