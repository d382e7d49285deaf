# The browser's build, configured with emscripten's toolchain (emcmake): the
# interpreter with the page's output compiled to WebAssembly, wrapped with the
# worker's script into web/dist/kospel-worker.js; the example programs into
# web/dist/kospel-examples.js, and the first-steps lessons with their goal
# programs (web/lessons/) into web/dist/kospel-lessons.js; the editor
# (CodeMirror from web/node_modules, which web/build.sh installs with npm ci)
# bundled by esbuild into web/dist/kospel-editor.js; the manual's help for
# the editor and the Help panel into web/dist/kospel-manual.js, and the
# manual itself as web/dist/manual.html, which the page's help links to: the
# files the page loads.

find_program(KOSPEL_NODE node REQUIRED)
find_program(KOSPEL_ESBUILD esbuild PATHS ${CMAKE_CURRENT_SOURCE_DIR}/web/node_modules/.bin NO_DEFAULT_PATH REQUIRED)

# The page's run is driven by the worker's script: it resumes the run a
# number of steps at a time and gets its frames and trace between them, so
# nothing in the module waits. Save SVG and Save GIF use the drawing layer's
# SVG and GIF outputs, the GIF's bytes made by the page's own encoder behind
# giflib's calls, since the browser has no giflib. A lesson's check is
# kospeldiff's comparison, its library linked in.
add_executable(kospel_module
  web/src/analysis_export.cpp
  web/src/debugger_export.cpp
  web/src/gif/gif_encoder.cpp
  web/src/goal_check.cpp
  web/src/goal_check_export.cpp
  web/src/page_session.cpp
  web/src/picture_export.cpp
  web/src/playground.cpp
  web/src/timeline.cpp
  web/src/warnings_export.cpp
)
target_include_directories(kospel_module PRIVATE web/src)
target_link_libraries(kospel_module PRIVATE kospel_diagnose kospel_compare kospel_frame kospel_trace kospel_draw)
set(KOSPEL_MODULE_EXPORTS
  _kospel_playground _kospel_frame_layout _kospel_start _kospel_advance _kospel_steps _kospel_horizon _kospel_ended _kospel_seed _kospel_seek
  _kospel_previous_event _kospel_present _kospel_end _kospel_check
  _kospel_message _kospel_error_start _kospel_error_end _kospel_loaded_text _kospel_loaded_length
  _kospel_source_offset _malloc _free)
list(APPEND KOSPEL_MODULE_EXPORTS _kospel_picture_start _kospel_picture_advance _kospel_picture_steps
  _kospel_picture_finish _kospel_picture_message)
list(APPEND KOSPEL_MODULE_EXPORTS _kospel_variable_count _kospel_variable_name _kospel_variable_value
  _kospel_variables_changed _kospel_call_depth _kospel_call_start _kospel_call_end _kospel_drawing_colour _kospel_next_action
  _kospel_trace _kospel_trace_text _kospel_trace_from_start _kospel_trace_forget
  _kospel_clear_breakpoints _kospel_set_breakpoint)
list(APPEND KOSPEL_MODULE_EXPORTS _kospel_analyse _kospel_scan_warnings _kospel_warning_start _kospel_warning_end _kospel_warning_message)
list(APPEND KOSPEL_MODULE_EXPORTS _kospel_goal _kospel_goal_problem _kospel_goal_pixels _kospel_goal_palette
  _kospel_compare _kospel_compare_reasons _kospel_compare_score _kospel_compare_differences _kospel_differences_height)
list(JOIN KOSPEL_MODULE_EXPORTS "," KOSPEL_MODULE_EXPORT_LIST)
target_link_options(kospel_module PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createKospelModule -sENVIRONMENT=web,worker,node
  -sSINGLE_FILE=1 -sINITIAL_MEMORY=33554432 -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=${KOSPEL_MODULE_EXPORT_LIST}
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,FS)

# The tables program runs under node to give the page what it knows. Its
# WebAssembly goes inside the script, which node then reads without fetching.
target_link_options(kospel_tables PRIVATE -sENVIRONMENT=node -sSINGLE_FILE=1)
set(KOSPEL_TABLES_JSON ${CMAKE_CURRENT_BINARY_DIR}/kospel-tables.json)
add_custom_command(OUTPUT ${KOSPEL_TABLES_JSON}
  COMMAND ${KOSPEL_NODE} $<TARGET_FILE:kospel_tables> > ${KOSPEL_TABLES_JSON}
  DEPENDS kospel_tables VERBATIM)

set(KOSPEL_WEB ${CMAKE_CURRENT_SOURCE_DIR}/web)
set(KOSPEL_WEB_DIST ${KOSPEL_WEB}/dist CACHE PATH "Where the page's generated scripts go")
# The worker's scripts, joined in this order: what they share, the run the
# page shows, the other tasks, then the messages' dispatch.
set(KOSPEL_WORKER_SCRIPTS ${KOSPEL_WEB}/js/worker_state.js ${KOSPEL_WEB}/js/worker_run.js
    ${KOSPEL_WEB}/js/worker_tasks.js ${KOSPEL_WEB}/js/worker_main.js)
file(GLOB KOSPEL_EXAMPLES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/examples/*.kos)
add_custom_command(OUTPUT ${KOSPEL_WEB_DIST}/kospel-worker.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOSPEL_WEB_DIST}
  COMMAND ${KOSPEL_NODE} ${KOSPEL_WEB}/tools/bundle_worker.js $<TARGET_FILE:kospel_module>
          ${KOSPEL_TABLES_JSON} ${KOSPEL_WEB_DIST}/kospel-worker.js
          ${KOSPEL_WORKER_SCRIPTS}
  DEPENDS kospel_module ${KOSPEL_TABLES_JSON} ${KOSPEL_WORKER_SCRIPTS}
          ${KOSPEL_WEB}/tools/bundle_worker.js
  VERBATIM)
add_custom_command(OUTPUT ${KOSPEL_WEB_DIST}/kospel-examples.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOSPEL_WEB_DIST}
  COMMAND ${KOSPEL_NODE} ${KOSPEL_WEB}/tools/bundle_examples.js ${CMAKE_CURRENT_SOURCE_DIR}/examples
          ${KOSPEL_WEB_DIST}/kospel-examples.js
  DEPENDS ${KOSPEL_EXAMPLES} ${KOSPEL_WEB}/tools/bundle_examples.js VERBATIM)
file(GLOB KOSPEL_LESSONS CONFIGURE_DEPENDS ${KOSPEL_WEB}/lessons/*.kos)
add_custom_command(OUTPUT ${KOSPEL_WEB_DIST}/kospel-lessons.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOSPEL_WEB_DIST}
  COMMAND ${KOSPEL_NODE} ${KOSPEL_WEB}/tools/bundle_lessons.js ${KOSPEL_WEB}/lessons ${KOSPEL_TABLES_JSON}
          ${KOSPEL_WEB_DIST}/kospel-lessons.js
  DEPENDS ${KOSPEL_LESSONS} ${KOSPEL_WEB}/lessons/lessons.json ${KOSPEL_TABLES_JSON}
          ${KOSPEL_WEB}/tools/bundle_lessons.js VERBATIM)
# The page's words in each language, checked against English and joined,
# then bundled with intl-messageformat into web/dist/kospel-words.js.
file(GLOB KOSPEL_WORDS CONFIGURE_DEPENDS ${KOSPEL_WEB}/words/*.json)
add_custom_command(OUTPUT ${KOSPEL_WEB_DIST}/word-catalogues.json
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOSPEL_WEB_DIST}
  COMMAND ${KOSPEL_NODE} ${KOSPEL_WEB}/tools/bundle_words.js ${KOSPEL_WEB}/words ${KOSPEL_TABLES_JSON}
          ${KOSPEL_WEB_DIST}/word-catalogues.json
  DEPENDS ${KOSPEL_WORDS} ${KOSPEL_TABLES_JSON} ${KOSPEL_WEB}/tools/bundle_words.js VERBATIM)
add_custom_command(OUTPUT ${KOSPEL_WEB_DIST}/kospel-words.js
  COMMAND ${KOSPEL_ESBUILD} ${KOSPEL_WEB}/js/page_words.js --bundle --format=iife --minify --target=es2020
          --legal-comments=none --log-level=warning --outfile=${KOSPEL_WEB_DIST}/kospel-words.js
  DEPENDS ${KOSPEL_WEB}/js/page_words.js ${KOSPEL_WEB_DIST}/word-catalogues.json ${KOSPEL_WEB}/package-lock.json VERBATIM)
set(KOSPEL_EDITOR_SOURCES ${KOSPEL_WEB}/js/editor.js ${KOSPEL_WEB}/js/program_scan.js ${KOSPEL_WEB}/package-lock.json)
add_custom_command(OUTPUT ${KOSPEL_WEB_DIST}/kospel-editor.js
  COMMAND ${KOSPEL_ESBUILD} ${KOSPEL_WEB}/js/editor.js --bundle --format=iife --minify --target=es2020
          --legal-comments=none --log-level=warning --outfile=${KOSPEL_WEB_DIST}/kospel-editor.js
  DEPENDS ${KOSPEL_EDITOR_SOURCES} VERBATIM)
set(KOSPEL_MANUAL ${CMAKE_CURRENT_SOURCE_DIR}/docs/language.md)
add_custom_command(OUTPUT ${KOSPEL_WEB_DIST}/kospel-manual.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOSPEL_WEB_DIST}
  COMMAND ${KOSPEL_NODE} ${KOSPEL_WEB}/tools/bundle_manual.js ${KOSPEL_MANUAL} ${KOSPEL_TABLES_JSON}
          ${KOSPEL_WEB_DIST}/kospel-manual.js
  DEPENDS ${KOSPEL_MANUAL} ${KOSPEL_TABLES_JSON} ${KOSPEL_WEB}/tools/bundle_manual.js VERBATIM)
add_custom_command(OUTPUT ${KOSPEL_WEB_DIST}/manual.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOSPEL_WEB_DIST}
  COMMAND ${KOSPEL_NODE} ${KOSPEL_WEB}/tools/render_manual.js ${KOSPEL_MANUAL} ${KOSPEL_WEB_DIST}/manual.html
  DEPENDS ${KOSPEL_MANUAL} ${KOSPEL_WEB}/tools/render_manual.js ${KOSPEL_WEB}/package-lock.json VERBATIM)
add_custom_target(kospel_page ALL
  DEPENDS ${KOSPEL_WEB_DIST}/kospel-worker.js ${KOSPEL_WEB_DIST}/kospel-examples.js ${KOSPEL_WEB_DIST}/kospel-words.js
          ${KOSPEL_WEB_DIST}/kospel-lessons.js ${KOSPEL_WEB_DIST}/kospel-editor.js ${KOSPEL_WEB_DIST}/kospel-manual.js ${KOSPEL_WEB_DIST}/manual.html)
