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
