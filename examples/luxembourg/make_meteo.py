#!/usr/bin/env python3
"""Writes the station data files of the example basin: January 2000, hourly,
at ten stations in and around the basin, for temperature (degrees C),
precipitation (mm per hour), air humidity (%), wind speed (m/s) and global
radiation (W/m2).

The values are made up but plausible: a daily temperature cycle around a
slowly changing weather state, cooler at higher stations; rain events that
reach most but not all stations; humidity that rises at night and in rain;
wind that is stronger in bad weather and on the heights; radiation from the
winter sun, dimmed by clouds. A few values are missing and marked -9999 (the
sections declare a station nodata value of 999, so -9999 lies below -999).
The series are the same at every run (fixed seed). Run it from this folder;
it rewrites the five files in meteo/.
"""

import math
import os
import random

MISSING = -9999
DAYS = 31
YEAR, MONTH = 2000, 1
XLL, YLL, CELL, NROWS = 263500.0, 5479000.0, 500.0, 173
LATITUDE, LONGITUDE = 49.6, 6.1

# name, grid row and column (0-based, row 0 in the north), altitude outside
# the elevation model
STATIONS = [
    ("Clervaux", 20, 60, None),
    ("Wiltz", 45, 30, None),
    ("Vianden", 60, 70, None),
    ("Ettelbruck", 80, 55, None),
    ("Redange", 100, 25, None),
    ("Echternach", 110, 95, None),
    ("Luxembourg", 140, 60, None),
    ("StVith", 2, 20, 470.0),
    ("Bitburg", 90, 120, 330.0),
    ("Thionville", 170, 70, 160.0),
]


def read_dem(path):
    with open(path) as f:
        for _ in range(6):
            next(f)
        return [[float(v) for v in line.split()] for line in f if line.strip()]


def station_table(dem):
    table = []
    for name, row, col, altitude in STATIONS:
        if altitude is None:
            altitude = dem[row][col]
            if altitude == MISSING:
                raise ValueError(name + " lies outside the elevation model")
        x = XLL + (col + 0.5) * CELL
        y = YLL + (NROWS - row - 0.5) * CELL
        table.append((name, x, y, altitude))
    return table


def weather_state(rng, hours):
    """A slowly changing weather state per hour: warmth anomaly (K) and
    storminess (0..1)."""
    warmth, storm = [], []
    w, s = 2.0, 0.3
    for _ in range(hours):
        w += rng.gauss(0.0, 0.25) - 0.01 * w
        s = min(1.0, max(0.0, s + rng.gauss(0.0, 0.04)))
        warmth.append(w)
        storm.append(s)
    return warmth, storm


def rain_intensity(rng, storm):
    """Basin-wide rain intensity per hour (mm/h): events that start more
    often and last longer in stormy weather."""
    rain, wet = [], False
    for s in storm:
        wet = rng.random() < (0.8 if wet else 0.02 + 0.08 * s)
        rain.append(rng.uniform(0.1, 0.9) * (1.0 + s) if wet else 0.0)
    return rain


def sun_elevation(day, hour):
    """Sine of the sun's elevation at the middle of the hour (UTC)."""
    declination = math.radians(-23.44 * math.cos(2 * math.pi * (day + 10) / 365.0))
    solar_time = hour + 0.5 + LONGITUDE / 15.0
    hour_angle = math.radians(15.0 * (solar_time - 12.0))
    lat = math.radians(LATITUDE)
    return math.sin(lat) * math.sin(declination) + math.cos(lat) * math.cos(declination) * math.cos(hour_angle)


def series(table):
    rng = random.Random(2000)
    hours = DAYS * 24
    warmth, storm = weather_state(rng, hours)
    rain = rain_intensity(rng, storm)
    data = {key: [] for key in ("temperature", "precipitation", "air_humidity", "wind_speed", "global_radiation")}
    for t in range(hours):
        day, hour = t // 24 + 1, t % 24
        cycle = math.sin(2 * math.pi * (hour - 9) / 24.0)
        cloud = 0.25 if rain[t] > 0 else 1.0 - 0.6 * storm[t]
        rows = {key: [] for key in data}
        for _, _, _, altitude in table:
            temperature = 0.5 + warmth[t] + 2.5 * cloud * cycle - 0.0065 * (altitude - 300.0) + rng.gauss(0, 0.3)
            wet = rain[t] > 0 and rng.random() < 0.85
            precipitation = rain[t] * rng.uniform(0.6, 1.4) * (1.0 + 0.001 * (altitude - 300.0)) if wet else 0.0
            humidity = 88.0 - 8.0 * cloud * cycle + (8.0 if wet else 0.0) + rng.gauss(0, 2)
            wind = 2.0 + 6.0 * storm[t] + 0.004 * (altitude - 300.0) + rng.gauss(0, 0.7)
            radiation = max(0.0, 900.0 * sun_elevation(day, hour) * cloud * rng.uniform(0.9, 1.0))
            rows["temperature"].append("%.1f" % temperature)
            rows["precipitation"].append("%.1f" % precipitation)
            rows["air_humidity"].append("%.0f" % min(100.0, max(40.0, humidity)))
            rows["wind_speed"].append("%.1f" % max(0.2, wind))
            rows["global_radiation"].append("%.0f" % radiation)
        for key in data:
            data[key].append(rows[key])
    mark_missing(rng, data, len(table))
    return data


def mark_missing(rng, data, count, outage=12):
    """About one value in 200 is missing, and one station of every variable
    fails for `outage` rows (half a day of hours)."""
    for rows in data.values():
        for row in rows:
            for k in range(count):
                if rng.random() < 0.005:
                    row[k] = str(MISSING)
        station = rng.randrange(count)
        start = rng.randrange(len(rows) - outage)
        for row in rows[start:start + outage]:
            row[station] = str(MISSING)


def write(path, title, table, rows, row_dates):
    """A station file: the title, altitude, x, y and names of the stations,
    then one row of values for every (year, month, day, hour) of row_dates."""
    head = "YY MM DD HH"
    with open(path, "w") as f:
        f.write(title + "\n")
        f.write(head + "".join("\t%.0f" % s[3] for s in table) + "\n")
        f.write(head + "".join("\t%.0f" % s[1] for s in table) + "\n")
        f.write(head + "".join("\t%.0f" % s[2] for s in table) + "\n")
        f.write(head + "".join("\t" + s[0] for s in table) + "\n")
        for date, row in zip(row_dates, rows):
            f.write("%d\t%d\t%d\t%d\t" % date + "\t".join(row) + "\n")


TITLES = {
    "temperature": "air temperature (degrees C), hourly; lines 2 to 4: altitude (m), x, y (m); -9999 missing",
    "precipitation": "precipitation (mm per hour), hourly; lines 2 to 4: altitude (m), x, y (m); -9999 missing",
    "air_humidity": "relative air humidity (%), hourly; lines 2 to 4: altitude (m), x, y (m); -9999 missing",
    "wind_speed": "wind speed (m/s), hourly; lines 2 to 4: altitude (m), x, y (m); -9999 missing",
    "global_radiation": "global radiation (W/m2), hourly; lines 2 to 4: altitude (m), x, y (m); -9999 missing",
}


def main():
    table = station_table(read_dem("grids/dem.asc"))
    os.makedirs("meteo", exist_ok=True)
    for key, rows in series(table).items():
        hours = [(YEAR, MONTH, t // 24 + 1, t % 24) for t in range(len(rows))]
        write(os.path.join("meteo", key + ".dat"), TITLES[key], table, rows, hours)


if __name__ == "__main__":
    main()
