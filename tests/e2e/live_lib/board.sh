# Sourced: make_board DIR DOORKIT writes the doorkit sample board for node 1 with a caller
# on COM1 (the kit's UART driver at 38400 bit/s), entered the door now.
make_board() {
  local dir=$1 doorkit=$2
  "$doorkit" init "$dir" > /dev/null
  sed -i -e 's/^port_speed = .*/port_speed = 38400/' -e 's/^driver_kind = .*/driver_kind = 2/' \
    -e 's/^com_port = .*/com_port = 1/' -e 's/^enter_time = .*/enter_time = "now"/' \
    "$dir/board.toml"
  grep -q '^port_speed = 38400' "$dir/board.toml" || { echo "board.toml has no port_speed" >&2; return 1; }
  "$doorkit" build "$dir/board.toml" > /dev/null
}

# A free loopback port, and whether something listens on one.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
listening() {
  grep -qE "^ *[0-9]+: 0100007F:$(printf '%04X' "$1") 00000000:0000 0A " /proc/net/tcp
}

# console_door_script WORK PAGER PATTERN writes WORK/door.sh: the door behind socat as a
# board starts it, a new session with no terminal, its console on PATTERN and its screen
# dumped to WORK/door.dump; its pid goes to WORK/door.pid, its exit code to WORK/rc.
console_door_script() {
  local work=$1 pager=$2 pattern=$3
  cat > "$work/door.sh" << EOS
#!/bin/sh
trap : TERM HUP
# A command started with & reads /dev/null unless its input is given by another name.
exec 3<&0
KORVEX=$work/board DOORKIT_COM1=stdio,telnet DOORKIT_CONSOLE=$pattern DOORKIT_SOUND=none \
DOORKIT_SCREEN_DUMP=$work/door.dump setsid "$pager" 1 <&3 3<&- 2>"$work/door.err" &
pid=\$!
echo \$pid > "$work/door.pid"
wait \$pid; rc=\$?
while kill -0 \$pid 2>/dev/null; do wait \$pid; rc=\$?; done
echo \$rc > "$work/rc"
EOS
  chmod +x "$work/door.sh"
}
