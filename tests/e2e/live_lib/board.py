#!/usr/bin/env python3
"""Writes a small board for one node with a caller on COM1, as a board would before it
starts the door: CONFIG.1, KORDOOR.1, STRS1.1 and the chat screens.

    board.py DIR [--driver 1|2] [--speed BPS] [--available 0|1]

The caller entered the door now (the door's time check counts from there) with an hour
left, so a run is not cut short by "Usertime expired".
"""
import argparse
import os
import struct
import time


def put_str(rec, offset, capacity, text):
    data = text.encode("cp437")[:capacity]
    rec[offset] = len(data)
    rec[offset + 1:offset + 1 + len(data)] = data


def config(dir_, driver, speed):
    rec = bytearray(10000)
    put_str(rec, 0, 30, "Loopback Board")
    put_str(rec, 31, 30, "Sysop Sam")
    put_str(rec, 62, 50, "Here")
    put_str(rec, 113, 60, dir_)  # string table, WORDWRAP.CFG
    put_str(rec, 174, 426, dir_)  # system directory: KORDOOR, NODE
    put_str(rec, 601, 121, dir_)
    put_str(rec, 723, 121, dir_)  # capture and log
    rec[856] = driver
    rec[857] = 1  # COM1
    struct.pack_into("<i", rec, 858, speed)
    rec[862:865] = b"N\x08\x01"
    rec[1546:1549] = bytes([15, 1, 14])  # status bar colours
    put_str(rec, 4643 + 61, 60, os.path.join(dir_, "text"))  # language 1
    rec[5317] = 1  # 25 lines
    rec[5338] = 1
    return rec


def door_info():
    rec = bytearray(1453)
    put_str(rec, 0, 30, "Carla Caller")
    put_str(rec, 31, 30, "Elsewhere")
    put_str(rec, 62, 30, "Carla Caller")
    put_str(rec, 202, 3, "A")
    rec[210] = 23  # page length
    rec[214] = 10
    struct.pack_into("<i", rec, 368, 3600)  # time left, seconds
    rec[400] = 1  # language
    put_str(rec, 675, 8, time.strftime("%H:%M:%S"))  # entered the door now
    put_str(rec, 684, 6, "38400")
    rec[755] = 1  # the sysop accepts pages
    rec[756] = 1  # status bar shown
    put_str(rec, 761, 3, "ANS")
    rec[1118] = 1  # node
    return rec


def strings():
    table = {10: "@X0E sysop", 11: "@X0B caller", 71: "Press Enter", 72: "More? (Y/n)",
             200: "Three minutes left!"}
    rec = bytearray(256 * 200)
    for i, text in table.items():
        put_str(rec, (i - 1) * 256, 255, text)
    return rec


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dir")
    p.add_argument("--driver", type=int, default=2)
    p.add_argument("--speed", type=int, default=38400)
    p.add_argument("--available", type=int, default=1)
    a = p.parse_args()
    d = os.path.abspath(a.dir)
    os.makedirs(os.path.join(d, "text"), exist_ok=True)
    info = door_info()
    info[755] = a.available
    files = {"CONFIG.1": config(d, a.driver, a.speed), "KORDOOR.1": info, "STRS1.1": strings()}
    for name, data in files.items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
    screens = {
        "CHATSTAR.PCB": "@CLS@@X0F-- chat with the sysop --\r\n",
        "CHATEND.PCB": "@X0F-- end of chat --\r\n",
        "SPLIT.PCB": "@CLS@@X07" + "-" * 79 + "\r\n" + "\r\n" * 9 + "-" * 79 + "\r\n",
    }
    for name, text in screens.items():
        with open(os.path.join(d, "text", name), "w", newline="") as f:
            f.write(text)


if __name__ == "__main__":
    main()
