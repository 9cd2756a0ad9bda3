;;; batch_driver.el --- waiting in batch Emacs as an interactive one waits -*- lexical-binding: t -*-
;; SPDX-License-Identifier: MIT

;; Batch Emacs reads no keys and shows nothing, so no command ends, no
;; window changes and it is never idle: `drive' runs what a command's end,
;; a redisplay and idleness would run (the post-command hook, which starts
;; eglot, the window configuration hook, which starts flymake in a buffer
;; newly shown, and the idle timers, which send the changes and start
;; flymake's checks) while it waits for the server's output.

(defun drive-idle-timers ()
  "Run the idle timers, as an idle Emacs would."
  (dolist (timer (copy-sequence timer-idle-list))
    (when (memq timer timer-idle-list)
      (timer-event-handler timer))))

(defun drive ()
  "What a command's end, a redisplay and idleness run; the server's output."
  (run-hooks 'post-command-hook)
  (run-hooks 'window-configuration-change-hook)
  (drive-idle-timers)
  (accept-process-output nil 0.05))

(defun wait-for (predicate &optional seconds)
  "Drive Emacs until PREDICATE gives non-nil, for SECONDS (30) at most."
  (let ((deadline (+ (float-time) (or seconds 30))) value)
    (while (and (not (setq value (funcall predicate))) (< (float-time) deadline))
      (drive))
    value))

(provide 'batch_driver)
;;; batch_driver.el ends here
