" Vim compiler file
" Compiler: line-interpreter --check, for line-dialect scripts (*.a)
" :make checks the current script, running nothing, and fills the quickfix
" list with what it finds, at each line and column. The program is
" g:linedialect_program, or line-interpreter on the PATH. Included files
" are found from Vim's working directory, as the interpreter finds them.

if exists("current_compiler")
  finish
endif
let current_compiler = "linedialect"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

execute 'CompilerSet makeprg=' .
      \ escape(get(g:, 'linedialect_program', 'line-interpreter'), ' \|"') .
      \ '\ --check\ --\ %:S'
" FILE:LINE:COLUMN: warning: WHAT: WHY; the column counts bytes, as Vim's does.
CompilerSet errorformat=%f:%l:%c:\ %tarning:\ %m
