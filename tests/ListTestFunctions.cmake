# Writes the test functions of a QTest executable, one a line, to OUT (cmake -P, after each
# link): CTest runs each as an entry of its own. The file changes only when the list does.
#   cmake -D TEST=path/to/test -D OUT=path/to/list -P ListTestFunctions.cmake
set(ENV{QT_QPA_PLATFORM} offscreen)
# In the sanitizer folder: a listing has nothing to say about leaks.
set(ENV{ASAN_OPTIONS} detect_leaks=0)
execute_process(COMMAND "${TEST}" -functions
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(\\)" functions "${listing}")
if(NOT status EQUAL 0 OR NOT functions)
    message(FATAL_ERROR "${TEST} -functions listed nothing (status ${status}):\n${errors}")
endif()
list(TRANSFORM functions REPLACE "\\(\\)$" "")
list(JOIN functions "\n" text)
file(WRITE "${OUT}.new" "${text}\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
