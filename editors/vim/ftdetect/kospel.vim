" Programs in the kospel language end in .kos (kospel.dat is the default file).
autocmd BufRead,BufNewFile *.kos,kospel.dat setfiletype kospel
