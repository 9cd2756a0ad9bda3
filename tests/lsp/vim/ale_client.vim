" SPDX-License-Identifier: MIT
" Vim with ALE against formulalex-lsp, run by CTest in silent Ex mode (vim
" -es) with the set-up of the docs (share/vim/formulalex.vim).  ALE works
" with jobs and timers, which Vim runs while it sleeps, so each check waits
" in short sleeps.  Diagnostics of a file with mistakes must be the tool's
" --check; completion must be asked by ALE and answered.
" Environment: SETUP, FORMULALEX_LSP, FORMULALEX_TOOL, EXAMPLES, WORK.
" The buffers hold UTF-8 whatever the locale, as the server is told.
set encoding=utf-8
scriptencoding utf-8
let s:failures = 0
let s:log = []

function! s:Check(ok, what) abort
    if !a:ok
        let s:failures += 1
        call add(s:log, 'FAILED: ' . a:what)
    endif
endfunction

" Sleeps until Expr() gives true, 30 seconds at most.
function! s:WaitFor(Expr) abort
    for l:i in range(600)
        if a:Expr()
            return 1
        endif
        sleep 50m
    endfor
    return a:Expr()
endfunction

let g:formulalex_lsp = $FORMULALEX_LSP
execute 'source' fnameescape($SETUP)

" The tool's problems, its columns in characters: ALE takes the server's
" columns (UTF-16 units) as they come, and for the characters of these
" files a character is one unit.  ALE 3.3 shows the server's Information
" (a note) as a warning.
function! s:ToolProblems(file) abort
    let l:out = []
    for l:row in systemlist(shellescape($FORMULALEX_TOOL)
    \   . ' --check --column-unit char --encoding utf-8 ' . shellescape(a:file))
        let l:m = matchlist(l:row, ':\(\d\+\):\(\d\+\): \(error\|note\): \(.*\)$')
        if !empty(l:m)
            call add(l:out, l:m[1] . ':' . l:m[2] . ': ' . (l:m[3] is# 'error' ? 'E' : 'W')
            \   . ' ' . l:m[4])
        endif
    endfor
    return sort(l:out)
endfunction

function! s:AleProblems() abort
    return sort(map(copy(ale#engine#GetLoclist(bufnr(''))),
    \   {_, d -> d.lnum . ':' . d.col . ': ' . d.type . ' ' . d.text}))
endfunction

function! s:Main() abort
    let l:file = $WORK . '/mistakes.fml'
    call writefile(readfile($EXAMPLES . '/mistakes.fml', 'b'), l:file, 'b')
    execute 'edit' fnameescape(l:file)
    call s:Check(&filetype is# 'formula', 'filetype formula: ' . &filetype)
    doautocmd BufEnter
    let l:want = s:ToolProblems(l:file)
    let l:ok = s:WaitFor({-> s:AleProblems() ==# l:want})
    call s:Check(l:ok, 'diagnostics: expected ' . string(l:want) . ' got ' . string(s:AleProblems()))

    " An edit: a line that adds a mistake after Chinese characters (its
    " column in characters differs from its column in bytes), checked again.
    call append(line('$'), '短期:=LONGMA+2X;')
    call ale#Queue(0)
    let l:edited = $WORK . '/edited.fml'
    call writefile(getline(1, '$'), l:edited)
    let l:want = s:ToolProblems(l:edited)
    let l:ok = s:WaitFor({-> s:AleProblems() ==# l:want})
    call s:Check(l:ok, 'diagnostics after an edit: expected ' . string(l:want) . ' got ' . string(s:AleProblems()))

    " Completion of `CL` typed after an operator: ALE asks, the server answers.
    call append(line('$'), 'Z:=CL')
    call cursor(line('$'), 6)
    let s:answer = v:null
    let l:started = ale#completion#GetCompletions('ale-callback',
    \   {'callback': {result -> 0}})
    call s:Check(l:started, 'ALE starts a completion request')
    let l:info = b:ale_completion_info
    call ale#lsp#RegisterCallback(l:info.conn_id,
    \   {conn, response -> get(response, 'id') == l:info.request_id ? execute('let s:answer = response') : 0})
    " The request is sent once the server is ready; its id is then known.
    call s:WaitFor({-> b:ale_completion_info.request_id > 0})
    call s:Check(b:ale_completion_info.request_id > 0, 'ALE sends textDocument/completion (the server offers completion)')
    if b:ale_completion_info.request_id > 0
        let l:info = b:ale_completion_info
        call ale#lsp#RegisterCallback(l:info.conn_id,
        \   {conn, response -> get(response, 'id') == l:info.request_id ? execute('let s:answer = response') : 0})
        call s:WaitFor({-> s:answer isnot v:null})
        call s:Check(s:answer isnot v:null, 'the completion request is answered')
        if s:answer isnot v:null
            let l:words = map(ale#completion#ParseLSPCompletions(s:answer), {_, item -> item.word})
            call s:Check(index(l:words, 'CLOSE') >= 0, 'completion offers CLOSE: ' . string(l:words))
        endif
    endif
endfunction

try
    call s:Main()
catch
    call s:Check(0, v:exception . ' at ' . v:throwpoint)
endtry
call add(s:log, s:failures == 0 ? 'vim ale client: all checks passed' : 'vim ale client: ' . s:failures . ' failed')
call writefile(s:log, '/dev/stdout')
if s:failures == 0
    qall!
endif
cquit!
