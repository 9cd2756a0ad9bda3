;;; formula-mode.el --- Indicator formulas, with formulalex-lsp through eglot -*- lexical-binding: t -*-
;; SPDX-License-Identifier: MIT

;;; Commentary:

;; A major mode for formula files (*.fml) that hands them to the language
;; server formulalex-lsp through eglot (Emacs 28 with the elpa-eglot
;; package, or Emacs 29 and later, which bring eglot).  Load it from your
;; init file:
;;
;;   (load "/path/to/formula-mode.el")
;;
;; The syntax table is what Emacs itself knows of the language: operators
;; are punctuation, so that completion takes the name before the cursor
;; and not `=HH'; quotes open strings; braces and `//' start comments.
;; Colours come from the server's diagnostics; eglot 1.9 shows no semantic
;; tokens.
;;
;; The server is looked for on `exec-path' (the directories of PATH) as
;; formulalex-lsp; set `formula-lsp-program' to its full path otherwise.
;; Files stored in GBK: set `formula-lsp-encoding' to "gbk", so that the
;; server scans the bytes the files hold, and have Emacs read them as GBK,
;; with (modify-coding-system-alist 'file "\\.fml\\'" 'gbk) for all of
;; them, or C-x RET r gbk (`revert-buffer-with-coding-system') for one.

;;; Code:

(require 'eglot)

(defgroup formula nil
  "Indicator formulas." :group 'languages)

(defcustom formula-lsp-program "formulalex-lsp"
  "The language server: a name looked for on variable `exec-path', or a full path."
  :type 'string)

(defcustom formula-lsp-encoding "utf-8"
  "How the formula files are stored: \"utf-8\" or \"gbk\".
The server must know it to see the bytes the file holds; Emacs must
read the files in the same coding system (`modify-coding-system-alist')."
  :type '(choice (const "utf-8") (const "gbk")))

(defvar formula-mode-syntax-table
  (let ((table (make-syntax-table)))
    ;; Operators and marks are punctuation: a word ends at each of them.
    (dolist (c (string-to-list ":=+-*<>!,;&|()@$#.[]^~\\%?`"))
      (modify-syntax-entry c "." table))
    (modify-syntax-entry ?_ "_" table)
    ;; Both quotes open a string.
    (modify-syntax-entry ?' "\"" table)
    (modify-syntax-entry ?\" "\"" table)
    ;; `//' comments to the end of the line (style a), braces (style b).
    (modify-syntax-entry ?/ ". 12" table)
    (modify-syntax-entry ?\n ">" table)
    (modify-syntax-entry ?\r ">" table)
    (modify-syntax-entry ?{ "< b" table)
    (modify-syntax-entry ?} "> b" table)
    table)
  "Syntax table of `formula-mode'.")

;;;###autoload
(define-derived-mode formula-mode prog-mode "Formula"
  "Major mode for indicator formulas, served by formulalex-lsp."
  :syntax-table formula-mode-syntax-table
  (setq-local comment-start "// ")
  (setq-local comment-end "")
  ;; Names match in any case, as the server matches them.
  (setq-local completion-ignore-case t))

(defun formula-mode-server-contact (_interactive)
  "The command and initialization options that start the server."
  (list formula-lsp-program
        :initializationOptions
        (list :formulalex (list :encoding formula-lsp-encoding))))

(add-to-list 'eglot-server-programs
             '(formula-mode . formula-mode-server-contact))

;;;###autoload
(add-to-list 'auto-mode-alist '("\\.fml\\'" . formula-mode))

(add-hook 'formula-mode-hook #'eglot-ensure)

(provide 'formula-mode)
;;; formula-mode.el ends here
