;;; big_file.el --- a formula file of about 1 MB, for eglot -*- lexical-binding: t -*-
;; SPDX-License-Identifier: MIT

;; A file as large as those that froze Emacs: about 1 MB of formulas with
;; Chinese names, in blocks of seven lines.  Each block uses CLOSE four
;; times and the defined names DIF and DEA; every EVERY-th block adds a
;; line with a mistake (`5DAYS', an invalid token).  Used by the test
;; (eglot_client.el, PART=big) and by big_file_timing.el.

(defun big-file-write (file &optional every bytes)
  "Write FILE: about BYTES (1,000,000) bytes of blocks, a mistake in every
EVERY-th (4).  Returns the number of mistakes."
  (let ((every (or every 4)) (bytes (or bytes 1000000)) (i 0) (mistakes 0))
    (with-temp-buffer
      (while (< (position-bytes (point-max)) bytes)
        (insert (format (concat "{ 第%d组: 均线与指标 }\n"
                                "短线%d:=MA(CLOSE,5);\n"
                                "长线%d:=MA(CLOSE,20);\n"
                                "DIF:=EMA(CLOSE,12)-EMA(CLOSE,26);\n"
                                "DEA:=EMA(DIF,9);\n"
                                "信号%d:CROSS(短线%d,长线%d),COLORRED;\n"
                                "MACD:(DIF-DEA)*2,COLORSTICK;\n")
                        i i i i i i))
        (when (zerop (% i every))
          (insert (format "错%d:=5DAYS+DIF;\n" i))
          (setq mistakes (1+ mistakes)))
        (setq i (1+ i)))
      (let ((coding-system-for-write 'utf-8-unix))
        (write-region nil nil file nil 'silent)))
    mistakes))

(defun big-file-requests-pending (server)
  "Non-nil while SERVER owes an answer to a request of ours."
  (> (hash-table-count (jsonrpc--request-continuations server)) 0))

(provide 'big_file)
;;; big_file.el ends here
