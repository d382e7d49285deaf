-- A session of Debian's Neovim (0.7) with kospel-lsp, run headless by
-- neovim_test.py: open a program with an error, see the diagnostic with its
-- exact message and place, hover a command, rename a variable, format the
-- buffer, mend the error and see the diagnostic go. Each check writes a line
-- "ok ..." or "FAIL ..." to the file in KOSPEL_RESULTS.
local server = os.getenv("KOSPEL_LSP")
local program = os.getenv("KOSPEL_PROGRAM")
local results = io.open(os.getenv("KOSPEL_RESULTS"), "w")

local function check(passed, what, detail)
  results:write((passed and "ok   " or "FAIL ") .. what .. (passed and "" or (": " .. vim.inspect(detail))) .. "\n")
  results:flush()
end

local function lines(buf)
  return table.concat(vim.api.nvim_buf_get_lines(buf, 0, -1, false), "\n")
end

local ok, err = pcall(function()
  vim.cmd("edit " .. program)
  local buf = vim.api.nvim_get_current_buf()
  -- The syntax file the build makes from the command table.
  vim.cmd("syntax on")
  vim.cmd("source " .. os.getenv("KOSPEL_SYNTAX"))
  local line = vim.api.nvim_buf_get_lines(buf, 2, 3, false)[1]
  local function group_at(word) return vim.fn.synIDattr(vim.fn.synID(3, line:find(word, 1, true), 1), "name") end
  check(group_at("TURN") == "kospelCommand" and group_at("[SIDE") == "kospelComment" and group_at("90") == "kospelNumber"
        and group_at("{") == "kospelStructure", "the syntax file colours commands, comments, numbers and braces",
        { group_at("TURN"), group_at("[SIDE"), group_at("90"), group_at("{") })
  local client_id = vim.lsp.start_client({ name = "kospel", cmd = { server }, root_dir = vim.fn.fnamemodify(program, ":h") })
  check(client_id ~= nil, "the server starts", client_id)
  vim.lsp.buf_attach_client(buf, client_id)
  local client = vim.lsp.get_client_by_id(client_id)

  vim.wait(5000, function() return #vim.diagnostic.get(buf) > 0 end, 20)
  local diagnostics = vim.diagnostic.get(buf)
  local first = diagnostics[1] or {}
  check(#diagnostics == 1 and first.message == "Command 'FORWAD' not found" and first.lnum == 2 and first.col == 10
        and first.end_col == 16 and first.severity == vim.diagnostic.severity.ERROR and first.source == "kospel",
        "the error's diagnostic, its exact message and place", diagnostics)

  local uri = vim.uri_from_bufnr(buf)
  local hover = client.request_sync("textDocument/hover", { textDocument = { uri = uri }, position = { line = 2, character = 23 } }, 5000, buf)
  local value = hover and hover.result and hover.result.contents and hover.result.contents.value or ""
  check(value:find("**TURN value**", 1, true) and value:find("turn the heading by value degrees", 1, true),
        "hover of TURN shows its line of the manual", hover)

  local rename = client.request_sync("textDocument/rename",
    { textDocument = { uri = uri }, position = { line = 4, character = 8 }, newName = "LEN" }, 5000, buf)
  check(rename and rename.result, "rename answers", rename)
  vim.lsp.util.apply_workspace_edit(rename.result, "utf-16")
  check(lines(buf) == ": SQUARE\nASSIGN I 0\n{ I < 4 ? FORWAD LEN TURN 90 ADD I 1 } [SIDE stays in comments]\n;\nASSIGN LEN 50\nSQUARE",
        "rename of SIDE to LEN, comments untouched", lines(buf))

  local format = client.request_sync("textDocument/formatting",
    { textDocument = { uri = uri }, options = { tabSize = 2, insertSpaces = true } }, 5000, buf)
  check(format and format.result and #format.result == 1, "formatting answers one edit", format)
  vim.lsp.util.apply_text_edits(format.result, buf, "utf-16")
  check(lines(buf) == ": SQUARE\n  ASSIGN I 0\n  { I < 4 ? FORWAD LEN TURN 90 ADD I 1 } [SIDE stays in comments]\n;\nASSIGN LEN 50\nSQUARE",
        "the buffer in the canonical layout", lines(buf))

  -- Mend the error as a user types: one letter, sent as an incremental change.
  vim.api.nvim_buf_set_text(buf, 2, 17, 2, 17, { "R" })
  vim.wait(5000, function() return #vim.diagnostic.get(buf) == 0 end, 20)
  check(#vim.diagnostic.get(buf) == 0 and lines(buf):find("FORWARD LEN", 1, true), "the diagnostic goes once the error is mended",
        { vim.diagnostic.get(buf), lines(buf) })

  client.stop()
  vim.wait(3000, function() return client.is_stopped() end, 20)
  check(client.is_stopped(), "the server stops on shutdown and exit", nil)
end)
if not ok then check(false, "the session runs to its end", err) end
results:close()
vim.cmd("qall!")
