# Shared by the load scripts of bench/backend (sourced, not run).

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# write_my_lua FILE PLAYERS: a wrk script asking the own place of a random
# seeded player.
write_my_lua() {
  cat >"$1" <<LUA
local players = $2
request = function()
  local body = "tag=bench" .. math.random(1, players) .. "&tickets=0"
  return wrk.format("POST", "/g_myleaderboard.php", {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
LUA
}
