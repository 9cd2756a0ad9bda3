" SPDX-License-Identifier: MIT
" Vim with ALE: formula files (*.fml) checked and completed by the language
" server formulalex-lsp.  Source it from your vimrc (`source /path/to/
" formulalex.vim`); it needs a Vim with jobs and timers (Debian's vim-nox,
" vim-gtk3, ...) and ALE (Debian's vim-ale, an optional package).
"
"   g:formulalex_lsp       the server: a name looked for on PATH (the
"                          default, formulalex-lsp) or a full path
"   g:formulalex_encoding  how the files are stored: 'utf-8' (default) or
"                          'gbk'; open GBK files with `:edit ++enc=gbk FILE`
"
" ALE counts columns in bytes, as Vim does, and negotiates no position
" encoding: the server is asked for positions in UTF-8 bytes
" (initialization option positionEncoding), else it would count UTF-16
" units and every column after a Chinese character would be wrong.

" Completion as you type; ALE reads this when it starts.
let g:ale_completion_enabled = 1
" Debian's vim-ale installs ALE as an optional package.
silent! packadd ale

augroup formulalex
    autocmd!
    autocmd BufNewFile,BufRead *.fml setfiletype formula
    " Omni completion (CTRL-X CTRL-O) from the server too.
    autocmd FileType formula setlocal omnifunc=ale#completion#OmniFunc
augroup END

call ale#linter#Define('formula', {
\   'name': 'formulalex',
\   'lsp': 'stdio',
\   'executable': {buffer -> get(g:, 'formulalex_lsp', 'formulalex-lsp')},
\   'command': '%e',
\   'project_root': {buffer -> fnamemodify(bufname(buffer), ':p:h')},
\   'initialization_options': {buffer -> {
\       'positionEncoding': 'utf-8',
\       'formulalex': {'encoding': get(g:, 'formulalex_encoding', 'utf-8')},
\   }},
\})
