# Sourced by the scripts that need a database server of their own: Debian's influxd on free
# loopback ports, its configuration and data in a folder of the caller's.
#   free_port                      prints a free TCP port of the loopback interface
#   start_influxd FOLDER           starts influxd with FOLDER for its files and waits until it
#                                  answers; sets influx_port and influx_pid, false when it never
#                                  answered

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start_influxd() {
    local folder=$1
    mkdir -p "$folder"
    influx_port=$(free_port)
    cat > "$folder/influxd.conf" << CONF
reporting-disabled = true
bind-address = "127.0.0.1:$(free_port)"
[meta]
  dir = "$folder/meta"
[data]
  dir = "$folder/data"
  wal-dir = "$folder/wal"
  query-log-enabled = false
[http]
  bind-address = "127.0.0.1:$influx_port"
  log-enabled = false
[monitor]
  store-enabled = false
CONF
    /usr/bin/influxd -config "$folder/influxd.conf" > "$folder/influxd.log" 2>&1 &
    influx_pid=$!
    for _ in $(seq 100); do
        curl -sf "http://127.0.0.1:$influx_port/ping" > /dev/null && return 0
        sleep 0.1
    done
    return 1
}
