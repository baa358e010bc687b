" Vim syntax file
" Language: the semicolon dialect (semicolon-interpreter and
"           semicolon-interpreter-core), *.semi
" Every statement ends with ;. Both keyword sets are highlighted: # comments
" belong to the full set, / and // comments to the core set.

if exists("b:current_syntax")
  finish
endif

syn case match

syn keyword semicolonDialectCommand    LOG INPUT DELETE
syn keyword semicolonDialectEnd        END CLOSE
syn keyword semicolonDialectFunc       FUNC
syn keyword semicolonDialectType       _str _int _float _num nextgroup=semicolonDialectVariable skipwhite
syn match   semicolonDialectVariable   "[^ ;]\+" contained nextgroup=semicolonDialectEqu skipwhite
syn match   semicolonDialectEqu        "\<equ\>" contained

syn match   semicolonDialectNumber     "[-+]\=\<\d\%(_\?\d\)*\>"
" A ; ends the statement even inside double quotes.
syn region  semicolonDialectString     start=+"+ end=+"+ end=+\ze;+ contains=@Spell
syn match   semicolonDialectTerminator ";"

" A comment is a statement that begins with # (full set) or with / (core
" set), up to the next ;.
syn region  semicolonDialectComment    start="\%(^\|;\)\@<=\s*[#/]" end="\ze;" contains=@Spell

hi def link semicolonDialectCommand    Statement
hi def link semicolonDialectEnd        Statement
hi def link semicolonDialectFunc       Keyword
hi def link semicolonDialectType       Type
hi def link semicolonDialectVariable   Identifier
hi def link semicolonDialectEqu        Operator
hi def link semicolonDialectNumber     Number
hi def link semicolonDialectString     String
hi def link semicolonDialectTerminator Delimiter
hi def link semicolonDialectComment    Comment

let b:current_syntax = "semicolondialect"
