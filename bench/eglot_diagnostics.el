;;; eglot_diagnostics.el --- how long eglot takes over many diagnostics -*- lexical-binding: t -*-
;; SPDX-License-Identifier: MIT

;; Opens documents with N problems, in eglot with the set-up of
;; share/emacs/formula-mode.el: N lines of `X:=1@;' (one problem each),
;; and one line `X:=1@@@...;' (N problems on it), and measures:
;;   open:      from visiting the file until flymake shows all N problems;
;;   handler:   the time inside eglot's handler of the diagnostics of the
;;              open (Emacs does nothing else meanwhile: typed keys wait);
;;   keystroke: after one character typed on the first line, until flymake
;;              shows the new diagnostics, and the handler's part of it.
;; Run from the source tree, after a build:
;;
;;   FORMULALEX_LSP=build/programs/lsp/formulalex-lsp emacs --batch -l bench/eglot_diagnostics.el
;;
;; COUNTS (blank-separated) sets the numbers of problems.

(require 'cl-lib)
(defconst bench-dir (file-name-directory load-file-name))
(load (expand-file-name "../share/emacs/formula-mode.el" bench-dir) nil t)
(load (expand-file-name "../tests/lsp/emacs/batch_driver.el" bench-dir) nil t)
(setq formula-lsp-program (expand-file-name (or (getenv "FORMULALEX_LSP") "formulalex-lsp"))
      eglot-send-changes-idle-time 0)

(defvar bench-handler-seconds 0.0
  "Seconds spent in eglot's handler of publishDiagnostics.")

(advice-add 'eglot-handle-notification :around
            (lambda (handle server method &rest args)
              (if (not (eq method 'textDocument/publishDiagnostics))
                  (apply handle server method args)
                (let ((start (float-time)))
                  (prog1 (apply handle server method args)
                    (setq bench-handler-seconds
                          (+ bench-handler-seconds (- (float-time) start))))))))

(defun bench-shown (n)
  (lambda () (= n (length (flymake-diagnostics)))))

(defun bench-one (n directory one-line)
  (let ((file (expand-file-name (format "problems-%d-%s.fml" n (if one-line "line" "lines")) directory)))
    (with-temp-file file
      (if one-line
          (insert "X:=1" (make-string n ?@) ";\n")
        (dotimes (_ n) (insert "X:=1@;\n"))))
    (setq bench-handler-seconds 0.0)
    (let ((start (float-time)))
      (find-file file)
      (unless (wait-for (bench-shown n) 600) (error "%d problems not shown" n))
      (let ((open (- (float-time) start)) (open-handler bench-handler-seconds))
        (setq bench-handler-seconds 0.0)
        (goto-char (point-min))
        (setq start (float-time))
        ;; One more problem: `9X' is an invalid token.
        (insert "9")
        (unless (wait-for (bench-shown (1+ n)) 600) (error "the edit's problem not shown"))
        (message "%-9s %6d problems: open %7.3f s (handler %7.3f s), keystroke %7.3f s (handler %7.3f s)"
                 (if one-line "one line" "N lines") n open open-handler (- (float-time) start) bench-handler-seconds)))
    (set-buffer-modified-p nil)
    (let ((server (eglot-current-server)))
      (kill-buffer)
      (ignore-errors (eglot-shutdown server)))))

(let ((directory (make-temp-file "eglot-bench" t)))
  (unwind-protect
      (dolist (n (mapcar #'string-to-number
                         (split-string (or (getenv "COUNTS") "10 100 300 822 1000 3000"))))
        (bench-one n directory nil)
        (bench-one n directory t))
    (delete-directory directory t)))
