# What every backend of the platform layer is built from, the web's too.
set(TW_PLATFORM_SHARED
  ${CMAKE_CURRENT_LIST_DIR}/compositor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pixel_sink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/redraw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_system.cpp)
# The decoders of the backends without SDL (headless, web).
set(TW_PLATFORM_PLAIN_MEDIA ${CMAKE_CURRENT_LIST_DIR}/media_plain.cpp)
