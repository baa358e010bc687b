" Line-dialect scripts: *.a (the default script is prog.a). Vim's own rules
" take *.a for assembler, so this overrides them, except for ar archives
" (static libraries).
autocmd BufRead,BufNewFile *.a if getline(1) !~# '^!<arch>' | set filetype=linedialect | endif
