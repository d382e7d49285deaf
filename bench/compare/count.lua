-- The counting loop in Lua, with the same while loops as count.kos: 1000 x
-- 1000 iterations, each comparing, adding twice and taking a remainder, in
-- local variables, Lua's fastest ordinary kind. The result goes to a file for
-- the driver to check.
local s = 0
local i = 0
while i < 1000 do
  local j = 0
  while j < 1000 do
    j = j + 1
    s = s + j
    s = s % 997
  end
  i = i + 1
end
local f = assert(io.open("result.txt", "w"))
f:write(s, "\n")
f:close()
