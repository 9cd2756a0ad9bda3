-- SPDX-License-Identifier: MIT
-- Startup script for the SciTE session test (scite_session.sh).  SciTE opens
-- the documents named on its command line; for each one this script lets
-- SciTE colour it with the FORMULA lexer and writes snapshots into the
-- directory given by the property formulatest.out:
--   NAME.text    the document's bytes
--   NAME.styles  one byte per document byte: its style
--   NAME.folds   the fold level of every line, in hexadecimal, one a line
-- plus lexer (the lexer SciTE says it uses), keywords0/keywords1 (the
-- keyword lists), failures (checks made here that failed) and, last, done.
-- The edit test and the folding test run on edit.fml and fold.fml.

local out = props["formulatest.out"]
local expected_count = tonumber(props["formulatest.count"])
local opened = 0
local failures = {}

local function write_file(name, content)
  local f = assert(io.open(out .. "/" .. name, "wb"))
  f:write(content)
  f:close()
end

local function check(condition, message)
  if not condition then failures[#failures + 1] = message end
end

local function snapshot(name)
  local styles = {}
  for i = 0, editor.Length - 1 do styles[#styles + 1] = string.char(editor.StyleAt[i]) end
  local folds = {}
  for line = 0, editor.LineCount - 1 do
    folds[#folds + 1] = string.format("%x\n", editor.FoldLevel[line])
  end
  write_file(name .. ".text", editor:GetText())
  write_file(name .. ".styles", table.concat(styles))
  write_file(name .. ".folds", table.concat(folds))
end

-- Styles what the editor has not styled yet, from where its styling
-- stopped: after an edit that is the line of the edit, so the lexer is
-- restarted in mid-document.
local function restyle()
  local from = editor.EndStyled
  editor:Colourise(from, -1)
  return from
end

-- Opens a brace in mid-document (the rest becomes comment), then closes it
-- a few lines further on.
local function edit_test()
  snapshot("edit-0-original")
  local open_at = editor:PositionFromLine(3) + 3
  editor:InsertText(open_at, "{")
  local from = restyle()
  check(from > 0 and from <= open_at, "after the opening brace, styling restarted at " .. from)
  snapshot("edit-1-opened")
  local close_at = editor:PositionFromLine(5) + 2
  editor:InsertText(close_at, "}")
  from = restyle()
  check(from > open_at and from <= close_at, "after the closing brace, styling restarted at " .. from)
  snapshot("edit-2-closed")
  editor:SetSavePoint()  -- nothing to save when SciTE quits
end

-- Folds the three-line comment that opens on line 1 (0-based) and checks
-- that the editor hides its inner lines.
local function fold_test()
  local header = 1
  check(editor.FoldLevel[header] & 0x2000 ~= 0, "line 2 of fold.fml is not a fold header")
  editor:ToggleFold(header)
  check(not editor.FoldExpanded[header], "the comment on line 2 did not fold")
  check(not editor.LineVisible[header + 1] and not editor.LineVisible[header + 2],
        "the folded comment's lines are still visible")
  check(editor.LineVisible[header + 3], "the line after the folded comment is hidden")
  editor:ToggleFold(header)
  check(editor.LineVisible[header + 1], "the comment did not unfold")
end

function OnOpen(path)
  if path == "" then return end
  opened = opened + 1
  local name = path:match("([^/]+)%.fml$")
  editor:Colourise(0, -1)
  snapshot(name)
  if name == "edit" then edit_test() end
  if name == "fold" then fold_test() end
  if opened == expected_count then
    write_file("lexer", editor.LexerLanguage)
    write_file("keywords0", props["keywordclass.formula"])
    write_file("keywords1", props["keywordclass2.formula"])
    write_file("failures", table.concat(failures, "\n"))
    write_file("done", "")
  end
end
