" Semicolon-dialect scripts, for both keyword sets: *.semi.
autocmd BufRead,BufNewFile *.semi setfiletype semicolondialect
