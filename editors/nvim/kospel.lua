-- kospel in Neovim: kospel-lsp for every .kos buffer. Put this file in
-- ~/.config/nvim/plugin/ (and editors/vim/ftdetect/kospel.vim with the
-- built syntax file in ~/.config/nvim/ftdetect/ and syntax/).
local group = vim.api.nvim_create_augroup("kospel_lsp", { clear = true })
vim.api.nvim_create_autocmd({ "BufRead", "BufNewFile" }, {
  group = group,
  pattern = { "*.kos", "kospel.dat" },
  callback = function(args)
    vim.bo[args.buf].filetype = "kospel"
    local config = { name = "kospel", cmd = { "kospel-lsp" }, root_dir = vim.fn.fnamemodify(args.file, ":p:h") }
    if vim.lsp.start then
      vim.lsp.start(config)  -- Neovim 0.8 and later: one server shared by the buffers of its folder
    else
      local client = vim.lsp.start_client(config)  -- Neovim 0.7, as Debian 12 has it
      vim.lsp.buf_attach_client(args.buf, client)
    end
  end,
})
