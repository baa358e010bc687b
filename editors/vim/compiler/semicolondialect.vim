" Vim compiler file
" Compiler: semicolon-interpreter --check, for semicolon-dialect scripts
" (*.semi)
" :make checks the current script, running nothing, and fills the quickfix
" list with what it finds, at each line and column. The program is
" g:semicolondialect_program: semicolon-interpreter (the full keyword set,
" the default) or semicolon-interpreter-core (the core keyword set), on the
" PATH or with its path.

if exists("current_compiler")
  finish
endif
let current_compiler = "semicolondialect"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

execute 'CompilerSet makeprg=' .
      \ escape(get(g:, 'semicolondialect_program', 'semicolon-interpreter'), ' \|"') .
      \ '\ --check\ --\ %:S'
" FILE:LINE:COLUMN: warning: WHAT: WHY; the column counts bytes, as Vim's does.
CompilerSet errorformat=%f:%l:%c:\ %tarning:\ %m
