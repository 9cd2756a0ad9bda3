;;; big_file_timing.el --- how long eglot blocks Emacs on a file of 1 MB -*- lexical-binding: t -*-
;; SPDX-License-Identifier: MIT

;; Measures, in batch Emacs with eglot and the set-up of
;; share/emacs/formula-mode.el, on the file of big_file.el (about 1 MB,
;; 1,155 mistakes):
;;   highlights: the time inside eglot's conversion of the ranges of one
;;               textDocument/documentHighlight answer (eglot--range-region;
;;               Emacs does nothing else meanwhile), the cursor on CLOSE and
;;               on DIF near the end of the file, and the ranges answered
;;               (eldoc asks too while the driver waits: one answer's time
;;               is the share of its ranges among those converted);
;;   diagnostics: for each formulalex.maxDiagnostics of MAX (blank-separated,
;;               default "1000 500 200 100"), the time inside eglot's handler
;;               of publishDiagnostics (it converts every range and hands
;;               them to flymake; typed keys wait meanwhile) after the open
;;               and after a character typed at the start of the file
;;               (a pause in typing), medians of RUNS (3) keystrokes.
;; Not a test: it checks nothing.  From the source tree, after a build:
;;
;;   FORMULALEX_LSP=build/programs/lsp/formulalex-lsp \
;;     emacs --batch -l tests/lsp/emacs/big_file_timing.el

(require 'cl-lib)
(defconst timing-dir (file-name-directory load-file-name))
(load (expand-file-name "../../../share/emacs/formula-mode.el" timing-dir) nil t)
(load (expand-file-name "batch_driver.el" timing-dir) nil t)
(load (expand-file-name "big_file.el" timing-dir) nil t)
(setq formula-lsp-program (expand-file-name (or (getenv "FORMULALEX_LSP") "formulalex-lsp"))
      eglot-send-changes-idle-time 0)

(defvar timing-max nil "formulalex.maxDiagnostics given to the server, or nil.")
(advice-add 'formula-mode-server-contact :filter-return
            (lambda (contact)
              (if (null timing-max) contact
                (list (car contact) :initializationOptions
                      (list :formulalex (list :encoding "utf-8" :maxDiagnostics timing-max))))))

(defvar timing-seconds 0.0 "Seconds inside the function timed.")
(defvar timing-calls 0 "Calls of it.")
(defun timing-around (function &rest args)
  (let ((start (float-time)))
    (prog1 (apply function args)
      (setq timing-seconds (+ timing-seconds (- (float-time) start))
            timing-calls (1+ timing-calls)))))

(defun timing-median (values)
  (nth (/ (length values) 2) (sort values #'<)))

(defun timing-open (file)
  "Visit FILE and wait until flymake shows its diagnostics."
  (find-file file)
  (unless (wait-for (lambda () (and (bound-and-true-p eglot--managed-mode)
                                    (> (length (flymake-diagnostics)) 0)))
                    120)
    (error "no diagnostics of %s" file)))

(defun timing-highlights (file)
  (advice-add 'eglot--range-region :around #'timing-around)
  (timing-open file)
  (let ((server (eglot-current-server)))
    (dolist (word '("CLOSE" "DIF"))
      (goto-char (point-max))
      (search-backward "DIF:=EMA(CLOSE,12)")
      (search-forward word)
      (backward-char 2)
      (let ((ranges (length (jsonrpc-request server :textDocument/documentHighlight
                                             (eglot--TextDocumentPositionParams)))))
        (setq timing-seconds 0.0 timing-calls 0)
        (eglot--highlight-piggyback nil)
        (wait-for (lambda () (not (big-file-requests-pending server))) 120)
        ;; The driver runs the idle timers, and eldoc's asks for the
        ;; highlights too: the time of one answer is the share of its ranges.
        (message "highlights of %-5s near the end: %5d ranges, eglot converts them in %6.3f s"
                 word ranges (if (zerop timing-calls) 0.0
                               (/ (* timing-seconds ranges) timing-calls)))))
    (set-buffer-modified-p nil)
    (kill-buffer)
    (ignore-errors (eglot-shutdown server)))
  (advice-remove 'eglot--range-region #'timing-around))

(defun timing-handler (function server method &rest args)
  (if (eq method 'textDocument/publishDiagnostics)
      (apply #'timing-around function server method args)
    (apply function server method args)))

(defun timing-diagnostics (file max runs)
  (setq timing-max max timing-seconds 0.0 timing-calls 0)
  (advice-add 'eglot-handle-notification :around #'timing-handler)
  (timing-open file)
  (let ((open timing-seconds) (shown (length (flymake-diagnostics))) keys)
    (dotimes (_ runs)
      (setq timing-seconds 0.0 timing-calls 0)
      (goto-char (point-min))
      (insert " ")
      (unless (wait-for (lambda () (> timing-calls 0)) 120) (error "no diagnostics after a key"))
      (push timing-seconds keys))
    (message "maxDiagnostics %7d: %4d shown; eglot's handler: open %6.3f s, a keystroke %6.3f s (median of %d: %s)"
             max shown open (timing-median (copy-sequence keys)) runs
             (mapconcat (lambda (s) (format "%.3f" s)) (reverse keys) " ")))
  (advice-remove 'eglot-handle-notification #'timing-handler)
  (set-buffer-modified-p nil)
  (let ((server (eglot-current-server)))
    (kill-buffer)
    (ignore-errors (eglot-shutdown server))))

(let* ((directory (make-temp-file "eglot-big" t))
       (file (expand-file-name "big.fml" directory))
       (runs (string-to-number (or (getenv "RUNS") "3"))))
  (unwind-protect
      (progn
        (message "big.fml: %d mistakes, %d bytes" (big-file-write file)
                 (file-attribute-size (file-attributes file)))
        (timing-highlights file)
        (dolist (max (mapcar #'string-to-number
                             (split-string (or (getenv "MAX") "1000 500 200 100"))))
          (timing-diagnostics file max runs)))
    (delete-directory directory t)))
