;;; eglot_client.el --- eglot against formulalex-lsp, run by CTest -*- lexical-binding: t -*-
;; SPDX-License-Identifier: MIT

;; Emacs with eglot, as a user runs it, with the set-up of the docs
;; (share/emacs/formula-mode.el), in `emacs --batch' (batch_driver.el
;; runs what an interactive Emacs would run while the user waits).
;;
;; Environment: SETUP (the set-up file), FORMULALEX_LSP, FORMULALEX_TOOL,
;; EXAMPLES, FIXTURES (this directory), WORK (a scratch directory of the
;; build tree), PART: `all', `surrogate' (only open a file whose
;; diagnostics once fell inside a surrogate pair, which hung eglot; CTest's
;; time-out bounds it), or `big' (the highlights of a file of 1 MB, see
;; big_file.el).

(require 'cl-lib)
(require 'subr-x)

(defvar eglot-test-failures 0)

(defun check (ok what)
  "Count a failure unless OK; WHAT says what was checked."
  (unless ok
    (setq eglot-test-failures (1+ eglot-test-failures))
    (message "FAILED: %s" what))
  ok)

(defun env (name)
  (or (getenv name) (error "%s is not set" name)))

(defconst work (file-name-as-directory (env "WORK")))
(defconst tool (env "FORMULALEX_TOOL"))
(defconst status-file (expand-file-name "server-status" work))

(load (env "SETUP") nil t)
(load (expand-file-name "batch_driver.el" (file-name-directory load-file-name)) nil t)
;; The server by its full path (the docs' second way): a script that runs
;; it in a session of its own and records its exit status.  After
;; `shutdown' and `exit', eglot's `jsonrpc-shutdown' kills the process it
;; started, with its process group, at once; the server, out of that
;; group, still reads `exit' and ends by itself.
(let ((script (expand-file-name "formulalex-lsp.sh" work)))
  (with-temp-file script
    (insert "#!/bin/sh\n"
            "exec setsid -w sh -c '\"$0\"; echo $? >\"$1\"' "
            (shell-quote-argument (env "FORMULALEX_LSP")) " "
            (shell-quote-argument status-file) "\n"))
  (set-file-modes script #o755)
  (setq formula-lsp-program script))
(setq eglot-send-changes-idle-time 0)

(defun visit (file)
  "Visit FILE and wait until eglot manages it."
  (find-file file)
  (check (eq major-mode 'formula-mode) (format "%s opens in formula-mode" file))
  (check (wait-for (lambda () (bound-and-true-p eglot--managed-mode)))
         (format "eglot manages %s" file))
  (current-buffer))

(defun column-at (pos)
  "The column of POS in characters, from 1, as the tool's char_column gives it."
  (save-excursion (goto-char pos) (1+ (- pos (line-beginning-position)))))

(defun flymake-problems ()
  "Flymake's diagnostics of the buffer as \"line:column: type [code] message\",
at the start of what they mark (which follows the edits).  eglot writes a
diagnostic's text as \"SOURCE [CODE]: MESSAGE\", and its type is eglot-error
for an Error, eglot-note for an Information."
  (sort (mapcar (lambda (overlay)
                  (let* ((beg (overlay-start overlay))
                         (diagnostic (overlay-get overlay 'flymake-diagnostic))
                         (text (flymake-diagnostic-text diagnostic))
                         (type (string-remove-prefix
                                "eglot-" (symbol-name (flymake-diagnostic-type diagnostic)))))
                    (if (string-match "\\`formulalex \\[\\([^]]*\\)\\]: " text)
                        (format "%d:%d: %s [%s] %s" (line-number-at-pos beg) (column-at beg) type
                                (match-string 1 text) (substring text (match-end 0)))
                      (format "%d:%d: %s %s" (line-number-at-pos beg) (column-at beg) type text))))
                (flymake--overlays))
        #'string<))

(defun tool-problems ()
  "The tool's --check of the buffer's text, written as its file holds it and
read in the encoding the server is told (the server never guesses), as
\"line:column: severity [kind] message\", the column in characters."
  (let ((file (expand-file-name "buffer.fml" work))
        (coding-system-for-write buffer-file-coding-system)
        (problems nil))
    (save-restriction
      (widen)
      (write-region nil nil file nil 'silent))
    (with-temp-buffer
      (let ((coding-system-for-read 'utf-8))
        (call-process tool nil t nil "--check" "--format" "json"
                      "--encoding" formula-lsp-encoding file))
      (goto-char (point-min))
      (while (re-search-forward "^{.*}$" nil t)
        (let ((p (json-parse-string (match-string 0) :object-type 'alist)))
          (push (format "%d:%d: %s [%s] %s" (alist-get 'line p) (alist-get 'char_column p)
                        (alist-get 'severity p) (alist-get 'kind p) (alist-get 'message p))
                problems))))
    (sort problems #'string<)))

(defun diagnostics-match (what)
  "Wait until flymake shows what --check finds; WHAT names the case."
  (let* ((want (tool-problems)) got
         (ok (wait-for (lambda () (equal want (setq got (flymake-problems)))))))
    (unless ok (message "%s: expected %S\n     got %S" what want got))
    (check ok (format "diagnostics of %s" what))))

(defun completions-at (text)
  "Insert TEXT on a new line at the end and complete at its end: the text
`completion-at-point' completes, its candidates, and the line after the
command `completion-at-point'."
  (goto-char (point-max))
  (insert "\n" text "\n")
  (backward-char)
  (wait-for (lambda () (null eglot--recent-changes)) 5)
  (let* ((capf (eglot-completion-at-point))
         (completed (and capf (buffer-substring-no-properties (nth 0 capf) (nth 1 capf)))))
    (list completed
          (and capf (mapcar #'substring-no-properties (all-completions completed (nth 2 capf))))
          (progn (completion-at-point)
                 (buffer-substring-no-properties (line-beginning-position) (line-end-position))))))

(defun check-completion ()
  "Completion at a prefix, in lower case, and after an operator, with
formula-mode's `completion-ignore-case'."
  (check completion-ignore-case "formula-mode sets completion-ignore-case")
  (dolist (case '(("CL" "CL" "CLOSE" "CLOSE") ("cl" "cl" "CLOSE" "CLOSE")
                  ("X:=CL" "CL" "CLOSE" "X:=CLOSE") ("Y:=longm" "longm" "LONGMA" "Y:=LONGMA")
                  ("Z:=1+dr" "dr" "DRAWTEXT" "Z:=1+DRAW")))
    (pcase-let ((`(,text ,prefix ,label ,line) case)
                (`(,completed ,labels ,after) (completions-at (car case))))
      (check (equal completed prefix)
             (format "completion after %S completes %S, not %S" text prefix completed))
      (check (member label labels)
             (format "completion after %S offers %s: %S" text label labels))
      (check (equal after line)
             (format "completion-at-point after %S leaves %S, not %S" text line after))))
  ;; Without it, one name typed in lower case completes (the server gives
  ;; the text as typed to filter with), but several fail in Emacs's
  ;; completion styles, which compare the typed text in its case.
  (let ((completion-ignore-case nil))
    (check (equal (nth 2 (completions-at "cl")) "CLOSE") "one name in lower case")
    (check (condition-case nil (progn (completions-at "dr") nil) (error t))
           "several names in lower case need completion-ignore-case")))

(defun check-hover ()
  "Hover over MA in `MA(CLOSE,20)' is asked and answered as plain text."
  (goto-char (point-min))
  (search-forward "MA(CLOSE")
  (goto-char (match-beginning 0))
  (let* ((reply (jsonrpc-request (eglot--current-server-or-lose) :textDocument/hover
                                 (eglot--TextDocumentPositionParams)))
         (contents (plist-get reply :contents))
         (shown (and contents (eglot--hover-info contents (plist-get reply :range)))))
    (check (equal (plist-get contents :kind) "plaintext")
           (format "hover answers in plain text: %S" contents))
    (check (and shown (string-match-p "MA" shown) (not (string-match-p "`" shown)))
           (format "hover shows no markup: %S" shown))))

(defun imenu-names ()
  (let (names)
    (dolist (group (funcall imenu-create-index-function))
      (dolist (entry (cdr group)) (push (car entry) names)))
    (sort names #'string<)))

(defun check-definition ()
  "xref's definition of LONGMA in line 3 is line 2's LONGMA:=."
  (goto-char (point-min))
  (search-forward "CROSS(CLOSE,LONG")
  (let* ((items (ignore-errors
                  (xref-backend-definitions 'eglot (xref-backend-identifier-at-point 'eglot))))
         (marker (and items (xref-location-marker (xref-item-location (car items))))))
    (check (and marker
                (= 1 (length items))
                (with-current-buffer (marker-buffer marker)
                  (and (= 2 (line-number-at-pos marker)) (= 1 (column-at marker)))))
           (format "definition of LONGMA: %S" items))))

(defun shutdown-and-check ()
  "`eglot-shutdown': the server ends by itself with status 0."
  (delete-file status-file)
  (let ((server (eglot-current-server)))
    (check (condition-case err (progn (eglot-shutdown server nil nil 'preserve-buffers) t)
             (error (message "eglot-shutdown: %S" err) nil))
           "eglot-shutdown: the server answers shutdown")
    (check (wait-for (lambda () (file-exists-p status-file)) 30) "the server ends after exit")
    (when (file-exists-p status-file)
      (let ((status (with-temp-buffer (insert-file-contents status-file) (string-trim (buffer-string)))))
        (check (equal status "0") (format "the server's exit status is 0, not %s" status))))))

;; Each edit: where (a string searched for, point after it; nil: the end),
;; characters to delete after it, text to insert.
(defconst edits
  '(("LONGMA:=" 0 "短期+")                     ; insert, Chinese before later points
    ("X:=" 6 "")                               ; delete
    (nil 0 "\n{ pasted\n over lines }\nB:=2@;\n長:='x\n")  ; a multi-line paste
    ("{ Three" 0 "中文 @")                      ; Chinese and an error before everything
    ("LOW," 0 "é均:@;")))                       ; a token inside a character

(defun edit-and-check (name)
  (let ((n 0))
    (dolist (e edits)
      (setq n (1+ n))
      (goto-char (point-min))
      (when (or (null (car e)) (search-forward (car e) nil t))
        (unless (car e) (goto-char (point-max)))
        (delete-region (point) (min (point-max) (+ (point) (nth 1 e))))
        (insert (nth 2 e))
        (diagnostics-match (format "%s after edit %d" name n))))))

(defun copy-to-work (file)
  (let ((copy (expand-file-name (file-name-nondirectory file) work)))
    (copy-file file copy t)
    copy))

(defun show-events ()
  "The end of eglot's log of the conversation, to see what led to a fault."
  (dolist (buffer (buffer-list))
    (when (string-match-p "EGLOT.*events" (buffer-name buffer))
      (with-current-buffer buffer
        (message "%s" (buffer-substring (max (point-min) (- (point-max) 2000)) (point-max)))))))

(defun keep-events ()
  "Keep eglot's logs of the conversations in the work directory."
  (let ((n 0))
    (dolist (buffer (buffer-list))
      (when (string-match-p "EGLOT.*events" (buffer-name buffer))
        (setq n (1+ n))
        (with-current-buffer buffer
          (let ((coding-system-for-write 'utf-8))
            (write-region nil nil (expand-file-name (format "eglot-events-%d.log" n) work) nil 'silent)))))))

(defmacro step (what &rest body)
  "Run BODY; an error (an error answer of the server, say) fails WHAT only."
  (declare (indent 1))
  `(condition-case err
       (progn ,@body)
     (error (check nil (format "%s: %S" ,what err))
            (show-events))))

(defun in-file (name function)
  "Call FUNCTION in the buffer visiting NAME of the work directory."
  (with-current-buffer (find-buffer-visiting (expand-file-name name work))
    (funcall function)))

(defun run-all ()
  (let ((examples (env "EXAMPLES")))
    ;; Every UTF-8 example, and a file of mistakes.
    (dolist (file (append (directory-files examples t "\\.fml\\'")
                          (list (expand-file-name "errors.fml" (env "FIXTURES")))))
      (unless (string-suffix-p "_gbk.fml" file)
        (step (format "opening %s" file)
          (with-current-buffer (visit (copy-to-work file))
            (diagnostics-match (file-name-nondirectory file))))))
    (step "imenu"
      (in-file "mistakes.fml"
               (lambda () (check (equal (imenu-names) '("LONGMA" "X")) (format "imenu: %S" (imenu-names)))))
      (in-file "names_utf8.fml"
               (lambda () (check (equal (imenu-names) '("短期" "长期")) (format "imenu: %S" (imenu-names))))))
    (step "hover" (in-file "mistakes.fml" #'check-hover))
    (step "definition" (in-file "mistakes.fml" #'check-definition))
    (step "edits" (in-file "mistakes.fml" (lambda () (edit-and-check "mistakes.fml"))))
    (step "edits" (in-file "errors.fml" (lambda () (edit-and-check "errors.fml"))))
    (step "completion" (in-file "mistakes.fml" #'check-completion))
    (step "typing at the end"
      ;; 64 tokens, a whole block of the server's token store, then a
      ;; statement typed after them.
      (let ((file (expand-file-name "end.fml" work)))
        (with-temp-file file (dotimes (_ 32) (insert "A\n")))
        (with-current-buffer (visit file)
          (goto-char (point-max))
          (insert "X:=1@;CL")
          (diagnostics-match "end.fml after typing at the end")
          (let ((hover (jsonrpc-request (eglot--current-server-or-lose) :textDocument/hover
                                        (eglot--TextDocumentPositionParams))))
            (check (string-prefix-p "CL:" (plist-get (plist-get hover :contents) :value))
                   (format "hover after typing at the end: %S" hover))))))
    (step "shutdown" (in-file "mistakes.fml" #'shutdown-and-check))
    (dolist (buffer (buffer-list))
      (when (buffer-file-name buffer)
        (with-current-buffer buffer (set-buffer-modified-p nil) (kill-buffer))))
    ;; GBK: the file read as GBK by Emacs, and by a server told so, as the
    ;; docs say.
    (setq formula-lsp-encoding "gbk")
    (modify-coding-system-alist 'file "_gbk\\.fml\\'" 'gbk)
    (step "GBK"
      (with-current-buffer (visit (copy-to-work (expand-file-name "names_gbk.fml" examples)))
        (check (eq (coding-system-base buffer-file-coding-system) 'chinese-gbk)
               (format "names_gbk.fml read as GBK: %s" buffer-file-coding-system))
        (diagnostics-match "names_gbk.fml")
        (goto-char (point-max))
        ;; In GBK, 題 is EE 7D: its second byte ends the comment.
        (insert "均:=1@;\nA:={說明:題}\n")
        (diagnostics-match "names_gbk.fml after an edit")
        (shutdown-and-check)))))

(defun run-surrogate ()
  "Open a file whose last byte of 😀 is an invalid token of its own."
  (let ((file (expand-file-name "surrogate.fml" work)))
    (let ((coding-system-for-write 'no-conversion))
      (with-temp-file file
        (set-buffer-multibyte nil)
        (insert "\xe7\x9f\xad\xf0\x9f\x98\x80:=1;\n")))
    (step "surrogate.fml"
      (with-current-buffer (visit file)
        (diagnostics-match "surrogate.fml")
        (shutdown-and-check)))))

(defvar conversion-seconds 0.0 "Seconds inside eglot's conversion of ranges.")
(defun time-conversion (function &rest args)
  (let ((start (float-time)))
    (prog1 (apply function args)
      (setq conversion-seconds (+ conversion-seconds (- (float-time) start))))))

(defun highlight-at (server)
  "Ask for the highlights at point as eglot does when Emacs is idle (its
eldoc function piggy-backs them) and wait for the answer: eglot's
overlays then, and the seconds eglot took to convert the ranges."
  (setq conversion-seconds 0.0)
  (eglot--highlight-piggyback nil)
  (wait-for (lambda () (not (big-file-requests-pending server))) 60)
  (list (sort (copy-sequence eglot--highlights)
              (lambda (a b) (< (overlay-start a) (overlay-start b))))
        conversion-seconds))

(defun places-of (word)
  "The starts of WORD as a whole name in the buffer."
  (save-excursion
    (goto-char (point-min))
    (let (found)
      (while (re-search-forward (concat "\\_<" word "\\_>") nil t)
        (push (match-beginning 0) found))
      (nreverse found))))

(defun check-capped (server what want)
  "The highlights at point are the 20 places of DIF WANT gives."
  (pcase-let ((`(,overlays ,seconds) (highlight-at server)))
    (message "highlights of DIF %s: %d, converted by eglot in %.3f s" what (length overlays) seconds)
    (check (equal (mapcar #'overlay-start overlays) want)
           (format "the highlights of DIF %s: %S" what (mapcar #'overlay-start overlays)))
    (check (cl-some (lambda (o) (<= (overlay-start o) (point) (overlay-end o))) overlays)
           (format "the highlights of DIF %s hold the cursor's" what))))

(defun run-big ()
  "A file of about 1 MB: no highlights for the words of the keyword lists
and the fixed words, the highlights of a name used everywhere capped at 20
around the cursor.  The times are reported, never checked."
  (load (expand-file-name "big_file.el" (env "FIXTURES")) nil t)
  (advice-add 'eglot--range-region :around #'time-conversion)
  (let ((file (expand-file-name "big.fml" work)))
    (big-file-write file)
    (step "big.fml"
      (with-current-buffer (visit file)
        (let ((server (eglot-current-server))
              (dif (places-of "DIF")))
          ;; The diagnostics of the open first, as a user sees them.
          (check (wait-for (lambda () (= (length (flymake-diagnostics)) 200)) 120)
                 (format "200 diagnostics (the default cap): %d" (length (flymake-diagnostics))))
          ;; Near the end, where eglot's walk from the buffer's start to
          ;; each range is longest.
          (goto-char (point-max))
          (search-backward "DIF:=EMA(CLOSE,12)")
          (dolist (word '("CLOSE" "EMA" "COLORRED" "COLORSTICK"))
            (save-excursion
              (search-forward word)
              (backward-char 2)
              (pcase-let ((`(,overlays ,seconds) (highlight-at server)))
                (message "highlights of %s: %d, converted by eglot in %.3f s" word (length overlays) seconds)
                (check (null overlays) (format "no highlights of %s: %d" word (length overlays))))
              (check (null (jsonrpc-request server :textDocument/documentHighlight
                                            (eglot--TextDocumentPositionParams)))
                     (format "the server answers null for %s" word))))
          (check (> (length dif) 10000) (format "DIF is used everywhere: %d" (length dif)))
          ;; Near the end: the last 20 places.
          (forward-char 1)
          (check-capped server "near the end" (last dif 20))
          ;; In the middle: 10 before the cursor's place, it and 9 after.
          (let ((middle (/ (length dif) 2)))
            (goto-char (1+ (nth middle dif)))
            (check-capped server "in the middle" (cl-subseq dif (- middle 10) (+ middle 10))))
          ;; At the start: the first 20.
          (goto-char (1+ (car dif)))
          (check-capped server "at the start" (cl-subseq dif 0 20)))
        (set-buffer-modified-p nil)
        (shutdown-and-check)))))

(pcase (getenv "PART")
  ("surrogate" (run-surrogate))
  ("big" (run-big))
  (_ (run-all)))
(keep-events)
(message (if (zerop eglot-test-failures) "eglot client: all checks passed"
           (format "eglot client: %d failed" eglot-test-failures)))
(kill-emacs (if (zerop eglot-test-failures) 0 1))
