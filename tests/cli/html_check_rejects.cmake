# SPDX-License-Identifier: MIT
# html_check itself: it accepts a minimal page of the tool's shape and
# rejects each kind of fault it is there to catch.
#   -DCHECK -DWORK
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(head "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>t</title>\n</head>\n<body>\n")
set(tail "\n</body>\n</html>\n")

function(page name expected_status body)
  file(WRITE "${WORK}/${name}.html" "${head}${body}${tail}")
  execute_process(COMMAND "${CHECK}" "${WORK}/${name}.html" RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL expected_status)
    message(FATAL_ERROR "${name}: html_check gave ${status}, expected ${expected_status} ${err}")
  endif()
endfunction()

string(ASCII 1 control)
string(ASCII 255 high)
page(good 0 "<pre class=\"formula\"><span class=\"fl-name\">A&amp;&lt;</span></pre>")
page(script_element 1 "<script>alert(1)</script>")
page(bare_less_than 1 "<p>a < b</p>")
page(bare_ampersand 1 "<p>a & b</p>")
page(unknown_reference 1 "<p>&nbsp;</p>")
page(unclosed 1 "<p>text")
page(misnested 1 "<p><span class=\"x\">a</p></span>")
page(unquoted_attribute 1 "<p class=x>a</p>")
page(markup_in_attribute 1 "<p class=\"a<b\">a</p>")
page(control_byte 1 "<p>a${control}b</p>")
page(invalid_utf8 1 "<p>a${high}b</p>")
page(text_between_spans 1 "<pre class=\"formula\"><span class=\"fl-name\">A</span>B</pre>")
page(nested_span 1 "<pre class=\"formula\"><span class=\"fl-name\"><span class=\"fl-name\">A</span></span></pre>")
