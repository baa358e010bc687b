-- Runs editors/nvim/lua/toy.lua in `nvim --headless` on scripts with
-- mistakes, against the real server, and checks what the editor holds: the
-- diagnostics of each dialect's buffer, the cursor after go to definition on
-- a call, and the command words among the completion items.
--
--   TOY_REPOSITORY=. TOY_LANGUAGE_SERVER=path/to/toy-language-server \
--     nvim --headless -u NONE -i NONE -c 'luafile tests/editors/nvim_test.lua'
--
-- Exits 0 when all holds, 1 with the faults on standard error otherwise.
local repository = assert(os.getenv('TOY_REPOSITORY'), 'TOY_REPOSITORY is not set')
local server = assert(os.getenv('TOY_LANGUAGE_SERVER'), 'TOY_LANGUAGE_SERVER is not set')
local failures = {}
local function expect(ok, what)
  if not ok then table.insert(failures, what) end
end

vim.opt.runtimepath:prepend(repository .. '/editors/nvim')
-- The core keyword set, so that the semicolon script shows it reaches the server.
require('toy').setup({ cmd = { server }, semicolon_keyword_set = 'core' })
vim.cmd('filetype on')

local work = vim.fn.tempname()
vim.fn.mkdir(work, 'p')
local function open(name, lines)
  vim.fn.writefile(lines, work .. '/' .. name)
  vim.cmd('edit ' .. vim.fn.fnameescape(work .. '/' .. name))
  return vim.api.nvim_get_current_buf()
end

local function diagnostics_of(bufnr)
  vim.wait(10000, function() return #vim.diagnostic.get(bufnr) > 0 end, 20)
  local lines = {}
  for _, d in ipairs(vim.diagnostic.get(bufnr)) do
    lines[d.lnum + 1] = (lines[d.lnum + 1] or '') .. d.message
  end
  return lines
end

-- The line dialect: a misspelt command word, found at its line, with the
-- word it is about; lexing stops there, so nothing after it is reported.
local line_buffer = open('mistakes.a', {
  'func greet',
  ' log("Hello")',
  ' end',
  '}',
  'greet()',
  'lgo("typo")',
  'end',
})
expect(vim.bo[line_buffer].filetype == 'linedialect', 'mistakes.a has file type linedialect')
local found = diagnostics_of(line_buffer)
expect(found[6] and found[6]:find('lgo', 1, true), 'a diagnostic on line 6 about lgo: ' .. vim.inspect(found))
expect(vim.tbl_count(found) == 1, 'no diagnostic on the sound lines: ' .. vim.inspect(found))

-- Go to definition on the call moves the cursor to the func line.
vim.api.nvim_win_set_cursor(0, { 5, 1 })
vim.lsp.buf.definition()
vim.wait(5000, function() return vim.api.nvim_win_get_cursor(0)[1] ~= 5 end, 20)
expect(vim.api.nvim_win_get_cursor(0)[1] == 1,
  'definition of greet() is line 1, the cursor is on ' .. vim.api.nvim_win_get_cursor(0)[1])

-- Completion at the start of a new line offers the command words.
vim.api.nvim_buf_set_lines(line_buffer, 6, 6, false, { '' })
local params = { textDocument = vim.lsp.util.make_text_document_params(line_buffer),
  position = { line = 6, character = 0 } }
local labels = {}
for _, answer in pairs(vim.lsp.buf_request_sync(line_buffer, 'textDocument/completion', params, 5000) or {}) do
  local result = answer.result or {}
  for _, item in ipairs(result.items or result) do labels[item.label] = true end
end
for _, word in ipairs({ 'log', 'input', 'use', 'func', '_str', '_int', '_float', '_include' }) do
  expect(labels[word], 'completion offers ' .. word .. ': ' .. vim.inspect(vim.tbl_keys(labels)))
end

-- The semicolon dialect, in the same server: INPUT, a keyword of the full
-- set alone, is unknown to the core one.
local semi_buffer = open('mistakes.semi', { 'LOG "fine";', 'INPUT x;', 'END;' })
expect(vim.bo[semi_buffer].filetype == 'semicolondialect', 'mistakes.semi has file type semicolondialect')
found = diagnostics_of(semi_buffer)
expect(found[2] and vim.tbl_count(found) == 1, 'a diagnostic on line 2 alone: ' .. vim.inspect(found))
expect(#vim.lsp.get_active_clients() == 1, 'one server for both dialects')

if #failures > 0 then
  io.stderr:write(table.concat(failures, '\n') .. '\n')
  vim.cmd('cquit 1')
end
io.stdout:write('nvim: ok\n')
vim.cmd('qall!')
