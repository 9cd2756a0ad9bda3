-- SPDX-License-Identifier: MIT
-- Neovim's own LSP client against formulalex-lsp (run headless by CTest).
-- Opens the examples in UTF-8 and in GBK, compares the diagnostics with the
-- command-line tool's problems (places, kinds, severities, messages), asks
-- for semantic tokens, folding ranges, symbols and completion, goes to a
-- definition, shows a name's highlights and references and renames it, and
-- edits the buffers so that Neovim sends incremental changes; after every
-- edit the semantic tokens must decode to exactly the library's tokens of
-- the buffer's text, as the tool lists them.
local env = vim.env
local server, tool, examples, work = env.FORMULALEX_LSP, env.FORMULALEX_TOOL, env.EXAMPLES, env.WORK
-- The server's default lists, the same the tool would take by default.
local keywords = { '--keywords1', '@' .. examples .. '/../share/keywords1.txt', '--keywords2', '@' .. examples .. '/../share/keywords2.txt' }
local failures = 0

local function check(ok, what)
  if not ok then
    failures = failures + 1
    io.stderr:write('FAILED: ' .. what .. '\n')
  end
end

-- The type each library token gets: the library's style table, as
-- docs/lsp.md copies it (SemanticLegend.TheNeovimTestCopiesTheStyleTable
-- checks this copy); nil: none.
local types = {
  TOKEN_NAME = 'variable', TOKEN_KEYWORD1 = 'function', TOKEN_COLOR = 'enumMember', TOKEN_RGB_COLOR = 'macro',
  TOKEN_LINE_THICK = 'property', TOKEN_DRAW_STYLE = 'modifier', TOKEN_NUMBER = 'number', TOKEN_OPERATOR = 'operator',
  TOKEN_COMMENT = 'comment', TOKEN_COMMENT_END = 'comment', TOKEN_KEYWORD2 = 'keyword', TOKEN_STRING = 'string',
  TOKEN_STRING_END = 'string', TOKEN_INVALID = 'operator',
}

local sent_changes = { ranged = 0, whole = 0 }
local function start(name, encoding)
  local id = vim.lsp.start_client({
    name = name, cmd = { server },
    init_options = { formulalex = { encoding = encoding } },
    flags = { debounce_text_changes = 0 },
  })
  local client = vim.lsp.get_client_by_id(id)
  local notify = client.notify
  client.notify = function(method, params)
    if method == 'textDocument/didChange' then
      for _, c in ipairs(params.contentChanges) do
        if c.range then sent_changes.ranged = sent_changes.ranged + 1 else sent_changes.whole = sent_changes.whole + 1 end
      end
    end
    return notify(method, params)
  end
  return id, client
end

local function open(file, encoding, client_id)
  vim.cmd('edit ++enc=' .. encoding .. ' ' .. vim.fn.fnameescape(file))
  local buf = vim.api.nvim_get_current_buf()
  vim.lsp.buf_attach_client(buf, client_id)
  return buf
end

-- The buffer's text as the file holds it, and the tool's output for it.
local function file_bytes(buf, encoding)
  local lines = vim.api.nvim_buf_get_lines(buf, 0, -1, false)
  local text = table.concat(lines, '\n') .. '\n'
  if encoding ~= 'utf-8' then text = vim.fn.iconv(text, 'utf-8', encoding) end
  return text
end

local function run_tool(bytes, args)
  local path = work .. '/buffer.fml'
  local f = assert(io.open(path, 'wb'))
  f:write(bytes)
  f:close()
  local cmd = { tool }
  vim.list_extend(cmd, args)
  table.insert(cmd, path)
  return vim.fn.systemlist(cmd)
end

-- Protocol column (UTF-16) of a byte offset of the file's bytes.
local function utf16(bytes, from, to, encoding)
  local s = bytes:sub(from + 1, to)
  if encoding ~= 'utf-8' then s = vim.fn.iconv(s, encoding, 'utf-8') end
  return vim.str_utfindex(s)
end

-- The semantic tokens the library's tokens make: one per token and line.
local function expected_tokens(bytes, encoding)
  local out = {}
  local line, line_start = 0, 0
  for _, row in ipairs(run_tool(bytes, vim.list_extend({ '--format', 'tokens', '--color', 'never' }, keywords))) do
    local offset, length, name = row:match('^(%d+)\t(%d+)\t(%S+)')
    offset, length = tonumber(offset), tonumber(length)
    local text = bytes:sub(offset + 1, offset + length)
    local at = offset
    for piece in (text .. (text:sub(-1) == '\n' and '' or '\n')):gmatch('([^\n]*)\n') do
      local content = piece:gsub('\r$', '')
      if types[name] and #content > 0 then
        table.insert(out, string.format('%d:%d:%d:%s', line, utf16(bytes, line_start, at, encoding),
          utf16(bytes, at, at + #content, encoding), types[name]))
      end
      at = at + #piece + 1
      if at <= offset + length then line, line_start = line + 1, at end
    end
  end
  return out
end

local function decoded_tokens(client, buf)
  local reply = client.request_sync('textDocument/semanticTokens/full', { textDocument = vim.lsp.util.make_text_document_params(buf) }, 5000, buf)
  local legend = client.server_capabilities.semanticTokensProvider.legend.tokenTypes
  local out, line, col = {}, 0, 0
  local data = reply and reply.result and reply.result.data or {}
  for i = 1, #data, 5 do
    if data[i] > 0 then col = 0 end
    line, col = line + data[i], col + data[i + 1]
    table.insert(out, string.format('%d:%d:%d:%s', line, col, data[i + 2], legend[data[i + 3] + 1]))
  end
  return out
end

local function tokens_match(client, buf, encoding, what)
  local want, got
  local ok = vim.wait(30000, function()
    want = expected_tokens(file_bytes(buf, encoding), encoding)
    got = decoded_tokens(client, buf)
    return vim.deep_equal(want, got)
  end, 50)
  if not ok then
    io.stderr:write(what .. ': expected ' .. table.concat(want, ' ') .. '\n     got ' .. table.concat(got, ' ') .. '\n')
  end
  check(ok, 'semantic tokens of ' .. what)
end

-- The tool's problems as "line:column: severity [kind] message", in the
-- encoding the server is told (it never guesses), columns in the buffer's
-- bytes as Neovim counts them: the tool's byte column in the file's line,
-- the bytes before it read as the buffer's UTF-8.
local function expected_problems(buf, encoding)
  local bytes = file_bytes(buf, encoding)
  local out = {}
  for _, row in ipairs(run_tool(bytes, { '--check', '--format', 'json', '--encoding', encoding })) do
    local p = vim.json.decode(row)
    local text = vim.api.nvim_buf_get_lines(buf, p.line - 1, p.line, false)[1]
    local file_line = vim.split(bytes, '\n', true)[p.line]
    local prefix = file_line:sub(1, p.byte_column - 1)
    if encoding ~= 'utf-8' then prefix = vim.fn.iconv(prefix, encoding, 'utf-8') end
    check(text:sub(1, #prefix) == prefix, 'a problem at a character of line ' .. p.line)
    table.insert(out, string.format('%d:%d: %s [%s] %s', p.line, #prefix + 1, p.severity, p.kind, p.message))
  end
  return out
end

-- Errors are sent as Error, notes as Information.
local severities = { [vim.diagnostic.severity.ERROR] = 'error', [vim.diagnostic.severity.INFO] = 'note' }

local function diagnostics_match(buf, encoding, what)
  local want, got = expected_problems(buf, encoding), {}
  local ok = vim.wait(30000, function()
    got = {}
    for _, d in ipairs(vim.diagnostic.get(buf)) do
      local sent = d.user_data and d.user_data.lsp or d
      table.insert(got, string.format('%d:%d: %s [%s] %s', d.lnum + 1, d.col + 1,
        severities[d.severity] or tostring(d.severity), tostring(sent.code), d.message))
    end
    table.sort(got)
    table.sort(want)
    return vim.deep_equal(want, got)
  end, 50)
  if not ok then io.stderr:write(what .. ': expected ' .. vim.inspect(want) .. ' got ' .. vim.inspect(got) .. '\n') end
  check(ok, 'diagnostics of ' .. what)
end

local function main()
local utf8_id, utf8_client = start('formulalex-utf8', 'utf-8')
local gbk_id, gbk_client = start('formulalex-gbk', 'gbk')
check(vim.wait(30000, function() return utf8_client.initialized and gbk_client.initialized end, 20), 'initialized')

local cases = {
  { file = 'mistakes.fml', encoding = 'utf-8', id = utf8_id, client = utf8_client },
  { file = 'names_utf8.fml', encoding = 'utf-8', id = utf8_id, client = utf8_client },
  { file = 'names_gbk.fml', encoding = 'gbk', id = gbk_id, client = gbk_client },
}
-- Each edit: {line, column (bytes), end line, end column, text}.
local edits = {
  { 0, 0, 0, 0, { '{ a comment', 'of two lines }', '// one', '// two' } },
  { 5, 0, 5, 0, { '短期2:=5DAYS+"open string' } },
  { 0, 2, 0, 5, { '' } },
  { 1, 0, 1, 0, { "'", '' } },
  { 0, 0, 3, 0, { '' } },
}
for _, c in ipairs(cases) do
  local buf = open(examples .. '/' .. c.file, c.encoding, c.id)
  diagnostics_match(buf, c.encoding, c.file)
  tokens_match(c.client, buf, c.encoding, c.file)
  local params = { textDocument = vim.lsp.util.make_text_document_params(buf) }
  local symbols = c.client.request_sync('textDocument/documentSymbol', params, 5000, buf).result
  local names = {}
  for _, s in ipairs(symbols) do table.insert(names, s.name .. '/' .. s.kind) end
  local want_names = { ['mistakes.fml'] = { 'LONGMA/13', 'X/13' }, ['names_utf8.fml'] = { '短期/13', '长期/13' } }
  want_names['names_gbk.fml'] = nil
  if want_names[c.file] then check(vim.deep_equal(names, want_names[c.file]), 'symbols of ' .. c.file .. ': ' .. table.concat(names, ' ')) end
  for n, e in ipairs(edits) do
    vim.api.nvim_buf_set_text(buf, e[1], e[2], e[3], e[4], e[5])
    tokens_match(c.client, buf, c.encoding, c.file .. ' after edit ' .. n)
    diagnostics_match(buf, c.encoding, c.file .. ' after edit ' .. n)
    if n == 1 then
      local folds = c.client.request_sync('textDocument/foldingRange', params, 5000, buf).result
      local got = {}
      for _, f in ipairs(folds) do table.insert(got, f.startLine .. '-' .. f.endLine .. ':' .. f.kind) end
      table.sort(got)
      check(vim.deep_equal(got, { '0-1:comment', '2-3:comment' }), 'folding of ' .. c.file .. ': ' .. table.concat(got, ' '))
    end
  end
  -- Completion of "CL" typed at the end of the buffer.
  local last = vim.api.nvim_buf_line_count(buf)
  vim.api.nvim_buf_set_lines(buf, last, last, false, { 'CL' })
  local reply = c.client.request_sync('textDocument/completion',
    { textDocument = params.textDocument, position = { line = last, character = 2 } }, 5000, buf)
  local labels = {}
  for _, item in ipairs(reply.result.items or reply.result) do table.insert(labels, item.label .. '/' .. item.kind) end
  check(vim.tbl_contains(labels, 'CLOSE/3'), 'completion in ' .. c.file .. ': ' .. table.concat(labels, ' '))
  tokens_match(c.client, buf, c.encoding, c.file .. ' after typing')
  vim.cmd('bwipeout!')
end
-- Go to definition, highlights, references and rename, as a user does
-- them: the cursor on a use of a Chinese name (after a multi-byte
-- character, so that columns are converted), then the jump, the name's
-- places, and the name renamed everywhere.
local path = work .. '/definition.fml'
local f = assert(io.open(path, 'wb'))
f:write('短期:=MA(C,5);\nX:1+短期*2+短期;\n')
f:close()
local buf = open(path, 'utf-8', utf8_id)
vim.wait(30000, function() return #vim.lsp.buf_get_clients(buf) > 0 end, 20)
vim.api.nvim_win_set_cursor(0, { 2, #'X:1+' + 3 })
vim.lsp.buf.definition()
check(vim.wait(30000, function() return vim.deep_equal(vim.api.nvim_win_get_cursor(0), { 1, 0 }) end, 20),
  'definition: the cursor at 1:0, not ' .. vim.inspect(vim.api.nvim_win_get_cursor(0)))
-- The cursor is on the definition: its places highlighted, the definition
-- as written; then the references in the quickfix list.
vim.lsp.buf.document_highlight()
local ns = vim.api.nvim_create_namespace('vim_lsp_references')
local marks = {}
check(vim.wait(30000, function()
  marks = {}
  for _, m in ipairs(vim.api.nvim_buf_get_extmarks(buf, ns, 0, -1, { details = true })) do
    table.insert(marks, string.format('%d:%d:%s', m[2] + 1, m[3], m[4].hl_group))
  end
  return #marks == 3
end, 20), 'document highlights: ' .. vim.inspect(marks))
table.sort(marks)
check(vim.deep_equal(marks, { '1:0:LspReferenceWrite', '2:13:LspReferenceRead', '2:4:LspReferenceRead' }),
  'document highlights: ' .. vim.inspect(marks))
vim.lsp.buf.clear_references()
vim.lsp.buf.references({ includeDeclaration = true })
local places = {}
check(vim.wait(30000, function()
  places = {}
  for _, q in ipairs(vim.fn.getqflist()) do table.insert(places, q.lnum .. ':' .. q.col) end
  return #places == 3
end, 20), 'references: ' .. vim.inspect(places))
check(vim.deep_equal(places, { '1:1', '2:5', '2:14' }), 'references: ' .. vim.inspect(places))
vim.cmd('cclose')
vim.lsp.buf.rename('长线')
local renamed = { '长线:=MA(C,5);', 'X:1+长线*2+长线;' }
check(vim.wait(30000, function() return vim.deep_equal(vim.api.nvim_buf_get_lines(buf, 0, -1, false), renamed) end, 20),
  'rename: ' .. vim.inspect(vim.api.nvim_buf_get_lines(buf, 0, -1, false)))
vim.cmd('bwipeout!')

check(sent_changes.ranged > 0 and sent_changes.whole == 0,
  string.format('Neovim sent incremental changes (%d with a range, %d whole texts)', sent_changes.ranged, sent_changes.whole))

utf8_client.stop()
gbk_client.stop()
vim.wait(30000, function() return utf8_client.is_stopped() and gbk_client.is_stopped() end, 20)
end

local ran, err = pcall(main)
if not ran then check(false, tostring(err)) end
print(failures == 0 and 'neovim lsp client: all checks passed' or ('neovim lsp client: ' .. failures .. ' failed'))
vim.cmd(failures == 0 and 'qa!' or 'cquit 1')
