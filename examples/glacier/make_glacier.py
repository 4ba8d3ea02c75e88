#!/usr/bin/env python3
"""Writes the grids and the station files of the glacierized example basin.

The basin is a real elevation model lifted into the Alps: the 20 x 20 cells
of 500 m of the Luxembourg elevation model (../luxembourg/grids/dem.asc)
between rows 14 and 33 and columns 39 and 58 (counted from 1 in the north
west), the heights of the Oesling, raised by 2500 m, so that it spans about
2900 to 3030 m. Glaciers cover the cells from 2995 m up (fraction 1 from
3005 m, 0.5 below); every connected group of such cells (four neighbours)
within one subbasin is one glacier with its own code. Subbasins: 1 the
western columns 1 to 7, 2 the rest; 2 drains through 1. Permafrost (thaw
coefficient 0.05 m per square root of a day) lies on the cells from 2960 m
up that carry no glacier. One land use (alpine grassland) and one soil type.
The topographic index and the flow travel times come from
../luxembourg/make_grids.py.

Station files (meteo/): daily temperature (degrees C) and precipitation (mm
per day) of three stations inside the basin from 1 October 2000 to 30
September 2004: a yearly temperature cycle around -4 degrees C at 2950 m
with a slowly wandering weather anomaly, and precipitation on about four
days in ten, about 1500 mm a year. The series are the same at every run
(fixed seed).

glacier_warm.ctl is glacier.ctl turned into the warm start of a fourth
year: it reads the state that glacier.ctl left in out/ (the storage content
file, the snow, soil, firn, mass balance, glacier and thaw depth grids) and
writes into out_warm/. Run it from this folder; it rewrites grids/, meteo/
and glacier_warm.ctl.
"""

import datetime
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "luxembourg"))
from make_grids import NODATA, read_grid, topographic_index_and_flow_times, write_grid  # noqa: E402

FIRST_ROW, FIRST_COL, SIZE = 13, 38, 20  # 0-based corner of the window in the source grid
LIFT = 2500.0  # m
GLACIER_FROM, FULL_FROM = 2995.0, 3005.0  # m
PERMAFROST_FROM = 2960.0  # m
THAW_COEFFICIENT = 0.05  # m per square root of a day
WEST_COLUMNS = 7  # columns of subbasin 1

START, END = datetime.date(2000, 10, 1), datetime.date(2004, 9, 30)
# name, row and column in the window (0-based)
STATIONS = [("Nordgrat", 2, 12), ("Westkar", 16, 3), ("Talboden", 10, 8)]


def window_header(header):
    cell = float(header[4])
    ncols, nrows = int(header[0]), int(header[1])
    xll = float(header[2]) + FIRST_COL * cell
    yll = float(header[3]) + (nrows - FIRST_ROW - SIZE) * cell
    assert FIRST_COL + SIZE <= ncols and FIRST_ROW + SIZE <= nrows
    return [str(SIZE), str(SIZE), "%.1f" % xll, "%.1f" % yll, header[4], header[5]]


def glacier_codes(dem, zones):
    """Codes 1, 2, ... of the connected glacier groups, in row order."""
    codes = [[NODATA] * SIZE for _ in range(SIZE)]
    next_code = 1
    for i in range(SIZE):
        for j in range(SIZE):
            if dem[i][j] < GLACIER_FROM or codes[i][j] != NODATA:
                continue
            stack = [(i, j)]
            codes[i][j] = next_code
            while stack:
                k, l = stack.pop()
                for m, n in ((k - 1, l), (k + 1, l), (k, l - 1), (k, l + 1)):
                    if (0 <= m < SIZE and 0 <= n < SIZE and codes[m][n] == NODATA and dem[m][n] >= GLACIER_FROM
                            and zones[m][n] == zones[i][j]):
                        codes[m][n] = next_code
                        stack.append((m, n))
            next_code += 1
    return codes


def write_grids(header, dem):
    def grid(name, rows):
        write_grid(os.path.join("grids", name), header, rows)

    zones = [[1.0 if j < WEST_COLUMNS else 2.0 for j in range(SIZE)] for i in range(SIZE)]
    fraction = [[0.0 if z < GLACIER_FROM else (1.0 if z >= FULL_FROM else 0.5) for z in row] for row in dem]
    codes = glacier_codes(dem, zones)
    permafrost = [[z >= PERMAFROST_FROM and f == 0.0 for z, f in zip(row, frow)] for row, frow in zip(dem, fraction)]
    index, times = topographic_index_and_flow_times(dem, zones, float(header[4]))
    grid("dem.asc", dem)
    grid("zones.asc", zones)
    grid("landuse.asc", [[1.0] * SIZE for _ in range(SIZE)])
    grid("soils.asc", [[1.0] * SIZE for _ in range(SIZE)])
    grid("glacier_fraction.asc", fraction)
    grid("glacier_codes.asc", codes)
    grid("thaw_coefficient.asc", [[THAW_COEFFICIENT if p else NODATA for p in row] for row in permafrost])
    grid("thaw_depth.asc", [[0.0 if p else NODATA for p in row] for row in permafrost])
    grid("topographic_index.asc", index)
    grid("flow_times.asc", [[round(t) for t in row] for row in times])


def station_table(header, dem):
    cell = float(header[4])
    xll, yll = float(header[2]), float(header[3])
    return [(name, xll + (j + 0.5) * cell, yll + (SIZE - i - 0.5) * cell, dem[i][j]) for name, i, j in STATIONS]


def daily_series(table):
    rng = random.Random(2000)
    days = (END - START).days + 1
    anomaly, wet = 0.0, False
    temperature, precipitation = [], []
    for t in range(days):
        date = START + datetime.timedelta(days=t)
        doy = date.timetuple().tm_yday
        anomaly = 0.8 * anomaly + rng.gauss(0.0, 1.5)
        wet = rng.random() < (0.6 if wet else 0.3)
        amount = rng.expovariate(1.0 / 10.0) if wet else 0.0
        row_t, row_p = [], []
        for _, _, _, altitude in table:
            base = -4.0 + 9.0 * math.sin(2 * math.pi * (doy - 110) / 365.0) + anomaly
            row_t.append("%.1f" % (base - 0.0065 * (altitude - 2950.0) + rng.gauss(0.0, 0.3)))
            row_p.append("%.1f" % (amount * rng.uniform(0.8, 1.2)))
        temperature.append((date, row_t))
        precipitation.append((date, row_p))
    return {"temperature": temperature, "precipitation": precipitation}


TITLES = {
    "temperature": "air temperature (degrees C), daily; lines 2 to 4: altitude (m), x, y (m)",
    "precipitation": "precipitation (mm per day), daily; lines 2 to 4: altitude (m), x, y (m)",
}


def write_station_file(path, title, table, rows):
    head = "YY MM DD HH"
    with open(path, "w") as f:
        f.write(title + "\n")
        for k in (3, 1, 2):
            f.write(head + "".join("\t%.0f" % s[k] for s in table) + "\n")
        f.write(head + "".join("\t" + s[0] for s in table) + "\n")
        for date, values in rows:
            f.write("%d\t%d\t%d\t0\t" % (date.year, date.month, date.day) + "\t".join(values) + "\n")


STATIC_GRIDS = ["zones.asc", "dem.asc", "landuse.asc", "soils.asc", "topographic_index.asc", "flow_times.asc",
                "thaw_coefficient.asc"]
# The warm start's lines: (line of glacier.ctl, its replacement).
WARM_LINES = [
    ("InitialStateDirectory = $grids", "InitialStateDirectory = $out"),
    ("DefaultOutputDirectory = $out", "DefaultOutputDirectory = $base//out_warm/"),
    ("0           read code (1: read the file; 0: start from the initial value)",
     "1           read code (1: read the file; 0: start from the initial value)"),
    ("0                        readgrid: 1 starts from the storage grids of an earlier run",
     "1                        readgrid: 1 starts from the storage grids of an earlier run"),
    ("0                        readgrid: 1 reads the firn stack and the mass balance grids",
     "1                        readgrid: 1 reads the firn stack and the mass balance grids"),
    ("0           read control parameter for storage grids (0: cold start)",
     "1           read control parameter for storage grids (1: the state grids and the storage content file)"),
    ("10          start month\n2000        start year", "10          start month\n2003        start year"),
    ("9           end month\n2003        end year", "9           end month\n2004        end year"),
]


def write_warm_control_file():
    with open("glacier.ctl") as f:
        text = f.read()
    body = text[text.index("$set"):]
    for old, new in WARM_LINES:
        assert body.count(old) == 1, old
        body = body.replace(old, new)
    for name in STATIC_GRIDS:
        body = body.replace("\n" + name, "\n../grids/" + name)
    head = ("# Warm start of the glacierized example basin (written by make_glacier.py from\n"
            "# glacier.ctl): the year from 1 October 2003 to 30 September 2004, starting\n"
            "# from the state that glacier.ctl left in out/; the results go to out_warm/.\n"
            "# Run it from the root of the project after glacier.ctl:\n"
            "#   ./build/app/zentrova examples/glacier/glacier_warm.ctl\n\n")
    with open("glacier_warm.ctl", "w") as f:
        f.write(head + body)


def main():
    header, source = read_grid(os.path.join("..", "luxembourg", "grids", "dem.asc"))
    dem = [[z + LIFT for z in row[FIRST_COL:FIRST_COL + SIZE]] for row in source[FIRST_ROW:FIRST_ROW + SIZE]]
    assert all(z > LIFT for row in dem for z in row), "the window must lie inside the elevation model"
    header = window_header(header)
    os.makedirs("grids", exist_ok=True)
    os.makedirs("meteo", exist_ok=True)
    write_grids(header, dem)
    table = station_table(header, dem)
    for key, rows in daily_series(table).items():
        write_station_file(os.path.join("meteo", key + ".dat"), TITLES[key], table, rows)
    write_warm_control_file()


if __name__ == "__main__":
    main()
