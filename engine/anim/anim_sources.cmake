# The animation layer on top of the curve type: clips, controllers, the Animator,
# humanoid bones and IK. Included from this folder's CMakeLists.txt.
target_sources(engine_anim PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/curve_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/humanoid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controller_json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ik.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animator_eval.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation_system.cpp)
target_link_libraries(engine_anim PUBLIC engine_scene PRIVATE nlohmann_json::nlohmann_json)
