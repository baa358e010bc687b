" Vim syntax file
" Language: the line dialect (line-interpreter), *.a
" A statement is one line, and its first word is the command word. Lines
" indented with spaces are the bodies of user functions.

if exists("b:current_syntax")
  finish
endif

syn case match

" A comment is a line whose very first character is #.
syn match   lineDialectComment   "^#.*$" contains=@Spell

" Calls of user functions: a word at the start of a line, followed by (.
" The command words below are defined later, so they win over this.
syn match   lineDialectCall      "^\s*\zs[^ \t()#]\+\ze\s*("

syn match   lineDialectCommand   "^\s*\zs\<\%(log\|input\|delete\)\>"
syn match   lineDialectEnd       "^\s*\zs\<end\>"
syn match   lineDialectInclude   "^\s*\zs\<\%(_include\|use\)\>"
syn match   lineDialectCanvas    "^\s*\zs\<canvas\.\%(init-canvas\|create-line\|loop-window\)\>"

" func NAME ... } records a user function.
syn match   lineDialectFunc      "^\s*\zs\<func\>" nextgroup=lineDialectFuncName skipwhite
syn match   lineDialectFuncName  "[^ (]\+" contained
syn match   lineDialectFuncEnd   "^\s*\zs}"

" _str / _int / _float NAME equ VALUE
syn match   lineDialectType      "^\s*\zs\<_\%(str\|int\|float\)\>" nextgroup=lineDialectVariable skipwhite
syn match   lineDialectVariable  "[^ ]\+" contained nextgroup=lineDialectEqu skipwhite
syn match   lineDialectEqu       "\<equ\>" contained

syn region  lineDialectString    start=+"+ end=+"+ oneline contains=@Spell
syn match   lineDialectNumber    "\<\d\%(_\?\d\)*\%(\.\%(\d\%(_\?\d\)*\)\=\)\=\%([eE][-+]\=\d\%(_\?\d\)*\)\=\>"
syn match   lineDialectNumber    "\.\d\%(_\?\d\)*\%([eE][-+]\=\d\%(_\?\d\)*\)\=\>"
syn match   lineDialectOperator  "\*\*\|//\|[-+*/%]"

hi def link lineDialectComment   Comment
hi def link lineDialectCall      Function
hi def link lineDialectCommand   Statement
hi def link lineDialectEnd       Statement
hi def link lineDialectInclude   Include
hi def link lineDialectCanvas    Function
hi def link lineDialectFunc      Keyword
hi def link lineDialectFuncName  Function
hi def link lineDialectFuncEnd   Keyword
hi def link lineDialectType      Type
hi def link lineDialectVariable  Identifier
hi def link lineDialectEqu       Operator
hi def link lineDialectString    String
hi def link lineDialectNumber    Number
hi def link lineDialectOperator  Operator

let b:current_syntax = "linedialect"
