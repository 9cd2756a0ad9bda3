" SPDX-License-Identifier: MIT
" Vim with ALE against formulalex-lsp, run by CTest in silent Ex mode (vim
" -es) with the set-up of the docs (share/vim/formulalex.vim).  ALE works
" with jobs and timers, which Vim runs while it sleeps, so each check waits
" in short sleeps.  Diagnostics of a file with mistakes must be the tool's
" --check in byte columns; completion must be asked by ALE and answered;
" rename, definition and hover on lines with Chinese characters must find
" the name under the cursor and edit the bytes it holds.  ALE counts
" columns in bytes both ways (it negotiates no positionEncoding): the
" set-up asks the server for UTF-8 positions in its initialization options.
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

" The tool's problems, its columns in bytes, as Vim counts columns: ALE
" takes the server's columns as they come, and the server counts UTF-8
" bytes for it.  ALE 3.3 shows the server's Information (a note) as a
" warning.
function! s:ToolProblems(file) abort
    let l:out = []
    for l:row in systemlist(shellescape($FORMULALEX_TOOL)
    \   . ' --check --column-unit byte --encoding utf-8 ' . shellescape(a:file))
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
    " The column Vim gives the mistake on that line, found in the line itself.
    let l:at = line('$') . ':' . (stridx(getline('$'), '2X') + 1) . ': E invalid token "2X"'
    call s:Check(index(s:AleProblems(), l:at) >= 0,
    \   'the mistake after Chinese at ' . l:at . ': ' . string(s:AleProblems()))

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

" Puts the cursor on the second byte of the `nth` (from 1) `word` of line
" `lnum`: inside the name, as a user's cursor on it.
function! s:CursorOn(lnum, word, nth) abort
    let l:col = -1
    for l:i in range(a:nth)
        let l:col = stridx(getline(a:lnum), a:word, l:col + 1)
    endfor
    call cursor(a:lnum, l:col + 2)
endfunction

" What ALE shows in the command line (hover), kept for the checks.
let s:shown = []
function! s:KeepShown() abort
    runtime autoload/ale/util.vim
    function! ale#util#ShowMessage(string, ...) abort
        call add(s:shown, a:string)
    endfunction
endfunction

" The new name :ALERename asks for, given as a user types it.
let s:new_name = ''
function! s:AnswerInput() abort
    runtime autoload/ale/util.vim
    function! ale#util#Input(message, value, ...) abort
        return s:new_name
    endfunction
endfunction

" Rename, definition and hover where the columns in bytes and in UTF-16
" units differ: the names under the cursor after Chinese characters.
function! s:Navigation() abort
    set hidden
    let l:file = $WORK . '/names.fml'
    call writefile(['MA5:=MA(CLOSE,5);', '均线:=MA(CLOSE,10);', '差:MA5+1;',
    \   '信号:CROSS(MA5,均线);', '买:CROSS(MA5,1);'], l:file)
    execute 'edit' fnameescape(l:file)
    doautocmd BufEnter
    " The server is ready once ALE has its (empty) diagnostics of the file.
    call s:WaitFor({-> ale#engine#IsCheckingBuffer(bufnr('')) == 0
    \   && has_key(get(g:ale_buffer_info, bufnr(''), {}), 'loclist')})

    " Definition of MA5 and of 均线 on line 4: ALE moves the cursor there.
    for [l:word, l:nth, l:lnum] in [['MA5', 1, 1], ['均线', 1, 2]]
        call s:CursorOn(4, l:word, l:nth)
        call ale#definition#GoTo({})
        call s:WaitFor({-> line('.') != 4})
        call s:Check(getpos('.')[1:2] == [l:lnum, 1], 'definition of ' . l:word . ' on line 4: line '
        \   . l:lnum . ' column 1, not ' . string(getpos('.')[1:2]))
    endfor

    " Hover over MA5 on line 4: the server's words on MA5, not on 均线.
    call s:KeepShown()
    call s:CursorOn(4, 'MA5', 1)
    let s:shown = []
    call ale#hover#ShowAtCursor()
    call s:WaitFor({-> !empty(s:shown)})
    call s:Check(len(s:shown) == 1 && s:shown[0] =~# '^MA5' && s:shown[0] !~# '均线',
    \   'hover over MA5 on line 4: ' . string(s:shown))

    " Rename MA5 to MA10 from its use on line 3: every place, and no byte
    " of the Chinese characters around them, is changed.
    call s:AnswerInput()
    let s:new_name = 'MA10'
    call s:CursorOn(3, 'MA5', 1)
    ALERename
    let l:want = ['MA10:=MA(CLOSE,5);', '均线:=MA(CLOSE,10);', '差:MA10+1;',
    \   '信号:CROSS(MA10,均线);', '买:CROSS(MA10,1);']
    let l:ok = s:WaitFor({-> getline(1, '$') ==# l:want})
    call s:Check(l:ok, 'rename of MA5 to MA10: ' . string(getline(1, '$')))

    " And from its use after Chinese on line 5, back.
    let s:new_name = 'MA5'
    call s:CursorOn(5, 'MA10', 1)
    ALERename
    let l:want = ['MA5:=MA(CLOSE,5);', '均线:=MA(CLOSE,10);', '差:MA5+1;',
    \   '信号:CROSS(MA5,均线);', '买:CROSS(MA5,1);']
    let l:ok = s:WaitFor({-> getline(1, '$') ==# l:want})
    call s:Check(l:ok, 'rename of MA10 back to MA5: ' . string(getline(1, '$')))

    " Diagnostics of lines with Chinese: after the renames, mistakes typed
    " after Chinese characters, at the byte columns Vim gives them.
    call setline(3, '差:MA5+1@;')
    call append(line('$'), '信号二:CROSS(MA5,均线)+5DAYS;')
    call ale#Queue(0)
    let l:want = sort(['3:' . (stridx(getline(3), '@') + 1) . ': E invalid token "@"',
    \   line('$') . ':' . (stridx(getline('$'), '5DAYS') + 1) . ': E invalid token "5DAYS"'])
    let l:ok = s:WaitFor({-> s:AleProblems() ==# l:want})
    call s:Check(l:ok, 'diagnostics on Chinese lines: expected ' . string(l:want) . ' got '
    \   . string(s:AleProblems()))
    let l:edited = $WORK . '/names_edited.fml'
    call writefile(getline(1, '$'), l:edited)
    call s:Check(s:ToolProblems(l:edited) ==# l:want, 'the tool agrees in bytes: '
    \   . string(s:ToolProblems(l:edited)))
endfunction

try
    call s:Main()
    call s:Navigation()
catch
    call s:Check(0, v:exception . ' at ' . v:throwpoint)
endtry
call add(s:log, s:failures == 0 ? 'vim ale client: all checks passed' : 'vim ale client: ' . s:failures . ' failed')
call writefile(s:log, '/dev/stdout')
if s:failures == 0
    qall!
endif
cquit!
