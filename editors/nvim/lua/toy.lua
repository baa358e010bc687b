-- Starts toy-language-server for line-dialect (*.a) and semicolon-dialect
-- (*.semi) buffers, through the LSP client that Neovim 0.7 and later carry.
--
--   require('toy').setup({ cmd = { 'toy-language-server' }, semicolon_keyword_set = 'full' })
--
-- One server serves every buffer of both dialects; the file types come from
-- editors/vim/ftdetect, which setup() puts on the runtime path.
local M = {}

local defaults = { cmd = { 'toy-language-server' }, semicolon_keyword_set = 'full' }

-- The language identifiers of the protocol's didOpen, as the VS Code
-- extension names the two languages.
local language_ids = { linedialect = 'line-dialect', semicolondialect = 'semicolon-dialect' }

local options = defaults
local client_id

local function start()
  return vim.lsp.start_client({
    name = 'toy-language-server',
    cmd = options.cmd,
    root_dir = vim.loop.cwd(),
    init_options = { semicolonKeywordSet = options.semicolon_keyword_set },
    settings = { toyLanguageServer = { semicolonKeywordSet = options.semicolon_keyword_set } },
    get_language_id = function(_, filetype) return language_ids[filetype] or filetype end,
  })
end

-- Attaches the buffer to the running server, starting it first when there
-- is none or the last one has stopped.
function M.attach(bufnr)
  if not (client_id and vim.lsp.get_client_by_id(client_id)) then
    client_id = start()
  end
  if client_id then
    vim.lsp.buf_attach_client(bufnr, client_id)
  end
end

local function add_vim_runtime()
  local here = debug.getinfo(1, 'S').source:sub(2)
  local vim_dir = vim.fn.fnamemodify(here, ':p:h:h:h') .. '/vim'
  if vim.fn.isdirectory(vim_dir) == 1 then
    vim.opt.runtimepath:append(vim_dir)
  end
end

function M.setup(user)
  options = vim.tbl_deep_extend('force', defaults, user or {})
  add_vim_runtime()
  local group = vim.api.nvim_create_augroup('toy_language_server', { clear = true })
  vim.api.nvim_create_autocmd('FileType', {
    group = group,
    pattern = { 'linedialect', 'semicolondialect' },
    callback = function(event) M.attach(event.buf) end,
  })
end

return M
