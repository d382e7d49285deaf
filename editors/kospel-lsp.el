;;; kospel-lsp.el --- kospel programs in Emacs, with eglot  -*- lexical-binding: t -*-
;; A major mode for .kos files (comments in square brackets) and the
;; language server for it through eglot (built into Emacs 29; a package
;; before). Load it from your init file: (load "/path/to/kospel-lsp.el").
(define-derived-mode kospel-mode prog-mode "kospel"
  "Major mode for programs in the kospel turtle-graphics language."
  (setq-local comment-start "[ ")
  (setq-local comment-end " ]")
  (modify-syntax-entry ?\[ "<" kospel-mode-syntax-table)
  (modify-syntax-entry ?\] ">" kospel-mode-syntax-table))
(add-to-list 'auto-mode-alist '("\\.kos\\'" . kospel-mode))
(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs '(kospel-mode . ("kospel-lsp"))))
(add-hook 'kospel-mode-hook #'eglot-ensure)
(provide 'kospel-lsp)
;;; kospel-lsp.el ends here
