#!/usr/bin/env python3
"""Writes the station data files of the example basin's year run: the whole
year 2000 in daily steps at the ten stations of make_meteo.py, for
temperature (degrees C, daily mean), precipitation (mm per day), air
humidity (%), wind speed (m/s) and global radiation (Wh/m2 per day).

The values are made up but plausible for the Ardennes and the Gutland: an
annual temperature cycle around 9 degrees C with a cold spell in late January
and February (snow on the heights) and a mild end of December; rain on about
half of the days, more of it in winter and on the heights, about 870 mm in
the year; humidity that is higher in winter and on rainy days; wind that is
stronger in stormy weather; daily radiation sums from the sun's course over
the day, dimmed by clouds. A few values are missing and marked -9999. The
series are the same at every run (fixed seed). Run it from this folder; it
rewrites the five files in year/.
"""

import math
import os
import random

from make_meteo import LATITUDE, LONGITUDE, mark_missing, read_dem, station_table, write

YEAR = 2000
DAYS = 366
MONTH_DAYS = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]


def dates():
    for month, length in enumerate(MONTH_DAYS, start=1):
        for day in range(1, length + 1):
            yield month, day


def daily_radiation(day_of_year):
    """Clear-sky global radiation of the day (Wh/m2): 0.75 of the sun's
    irradiance on a horizontal surface summed over the 24 hours."""
    declination = math.radians(-23.44 * math.cos(2 * math.pi * (day_of_year + 10) / 365.0))
    lat = math.radians(LATITUDE)
    total = 0.0
    for minute in range(0, 24 * 60, 10):
        solar_time = minute / 60.0 + LONGITUDE / 15.0
        hour_angle = math.radians(15.0 * (solar_time - 12.0))
        sine = math.sin(lat) * math.sin(declination) + math.cos(lat) * math.cos(declination) * math.cos(hour_angle)
        total += max(0.0, 1361.0 * 0.75 * sine) / 6.0
    return total


def weather(rng):
    """Per day: warmth anomaly (K), storminess (0..1) and basin-wide rain
    (mm per day)."""
    warmth, storm, rain = [], [], []
    w, s, wet = 0.0, 0.4, False
    for t in range(DAYS):
        w += rng.gauss(0.0, 1.0) - 0.2 * w
        s = min(1.0, max(0.0, s + rng.gauss(0.0, 0.12)))
        cold_spell = -7.0 if 20 <= t < 55 else 0.0
        mild_end = 4.0 if t >= DAYS - 10 else 0.0
        wet = rng.random() < (0.65 if wet else 0.25 + 0.35 * s)
        season = 1.0 + 0.3 * math.cos(2 * math.pi * t / DAYS)
        warmth.append(w + cold_spell + mild_end)
        storm.append(s)
        rain.append(rng.expovariate(1.0 / 2.4) * season * (1.0 + s) if wet else 0.0)
    return warmth, storm, rain


def series(table):
    rng = random.Random(2001)
    warmth, storm, rain = weather(rng)
    data = {key: [] for key in ("temperature", "precipitation", "air_humidity", "wind_speed", "global_radiation")}
    for t in range(DAYS):
        annual = -math.cos(2 * math.pi * (t - 15) / DAYS)
        cloud = 0.35 if rain[t] > 0 else 1.0 - 0.5 * storm[t]
        clear_sky = daily_radiation(t + 1)
        rows = {key: [] for key in data}
        for _, _, _, altitude in table:
            temperature = 9.0 + 8.5 * annual + warmth[t] - 0.0065 * (altitude - 300.0) + rng.gauss(0, 0.4)
            wet = rain[t] > 0 and rng.random() < 0.9
            precipitation = rain[t] * rng.uniform(0.7, 1.3) * (1.0 + 0.0015 * (altitude - 300.0)) if wet else 0.0
            humidity = 80.0 - 8.0 * annual + (8.0 if wet else 0.0) + rng.gauss(0, 3)
            wind = 2.5 + 5.0 * storm[t] + 0.004 * (altitude - 300.0) + rng.gauss(0, 0.6)
            radiation = clear_sky * cloud * rng.uniform(0.9, 1.0)
            rows["temperature"].append("%.1f" % temperature)
            rows["precipitation"].append("%.1f" % precipitation)
            rows["air_humidity"].append("%.0f" % min(100.0, max(35.0, humidity)))
            rows["wind_speed"].append("%.1f" % max(0.3, wind))
            rows["global_radiation"].append("%.0f" % radiation)
        for key in data:
            data[key].append(rows[key])
    mark_missing(rng, data, len(table), outage=7)
    return data


TITLES = {
    "temperature": "air temperature (degrees C), daily mean, year 2000",
    "precipitation": "precipitation (mm per day), year 2000",
    "air_humidity": "relative air humidity (%), daily mean, year 2000",
    "wind_speed": "wind speed (m/s), daily mean, year 2000",
    "global_radiation": "global radiation (Wh/m2 per day), year 2000",
}


def main():
    table = station_table(read_dem("grids/dem.asc"))
    os.makedirs("year", exist_ok=True)
    days = [(YEAR, month, day, 0) for month, day in dates()]
    for key, rows in series(table).items():
        title = TITLES[key] + "; lines 2 to 4: altitude (m), x, y (m); -9999 missing"
        write(os.path.join("year", key + ".dat"), title, table, rows, days)


if __name__ == "__main__":
    main()
