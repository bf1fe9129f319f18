-- wrk: every request polls the online-count page as one of VARNOCK_LOAD_CLIENTS distinct
-- clients, named in X-Forwarded-For (the target trusts the load generator as a proxy).
local clients = tonumber(os.getenv("VARNOCK_LOAD_CLIENTS") or "1000")
local threads = 0

function setup(thread)
  thread:set("first", threads)
  threads = threads + 1
end

local next_client = nil

function request()
  if next_client == nil then
    next_client = (first or 0) * 7919
  end
  next_client = (next_client + 1) % clients
  local n = next_client
  local address = string.format("10.%d.%d.%d", math.floor(n / 65536) % 256,
                                math.floor(n / 256) % 256, n % 256)
  return wrk.format("GET", "/test/online.asp", { ["X-Forwarded-For"] = address })
end
