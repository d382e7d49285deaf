-- five.kos in Lua, with the same while loops, in local variables (Lua's
-- fastest ordinary kind); the result goes to a file for the driver to check.
local s = 0
local i = 0
while i < 1000 do
  local j = 0
  while j < 1000 do
    j = j + 1
    local t = j
    t = t * 3
    s = s + t
    s = s % 1000
  end
  i = i + 1
end
local f = assert(io.open("result.txt", "w"))
f:write(s, "\n")
f:close()
