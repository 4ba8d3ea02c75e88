#!/usr/bin/env python3
"""Derives the zone and land-use grids of the example basin from grids/dem.asc.

Zones: four elevation bands of about equal area (codes 10, 20, 30, 40, from
the valleys up). Land use (codes of the multilayer land-use table): 1
grassland below 250 m, 2 arable land from 250 m to below 400 m, 3 forest over
grass from 400 m. Soil types: 1 loam below 300 m, 2 sandy loam above.
Regions: 1 west and 2 east of the middle column. Topographic index
ln(a / tan(beta)) of the soil model from D8 flow directions (a: upslope
area per unit contour length in m, tan(beta) at least 0.001); flow travel
times (s) along the D8 paths to the edge of the cell's zone at 0.5 m/s.
Lake: the reservoir at the outlet of the valleys (zone 10) is a lake on the
cells of zone 10 within two cells of its outlet (its lowest cell) that lie
below the lake's top, 9 m above the outlet: "lake_codes" 1 there and 0 on the
land, "max_ponding_storage" the depth from each lake cell up to the top (m;
0 on the land) and "ponding_storage" 0 (mm; the lake starts from its V0).
Cells outside the country stay -9999. Run it from this folder; it rewrites the grids in grids/.
"""

import math

NODATA = -9999.0


def read_grid(path):
    with open(path) as f:
        header = [next(f).split() for _ in range(6)]
        values = [[float(v) for v in line.split()] for line in f if line.strip()]
    return [h[1] for h in header], values


def write_grid(path, header, rows):
    keys = ["ncols", "nrows", "xllcorner", "yllcorner", "cellsize", "nodata_value"]
    with open(path, "w") as f:
        for key, value in zip(keys, header):
            f.write(f"{key}\t{value}\n")
        for row in rows:
            f.write("\t".join("%g" % v for v in row) + "\n")


FLOW_VELOCITY = 0.5  # m/s, of the flow travel times
MIN_SLOPE = 0.001  # tan(beta) of flats and pits


def d8_receivers(dem, cellsize):
    """The steepest downslope neighbour of every cell (or None) and its slope."""
    rows, cols = len(dem), len(dem[0])
    receiver = [[None] * cols for _ in range(rows)]
    slope = [[MIN_SLOPE] * cols for _ in range(rows)]
    for i in range(rows):
        for j in range(cols):
            if dem[i][j] == NODATA:
                continue
            best = 0.0
            for di in (-1, 0, 1):
                for dj in (-1, 0, 1):
                    k, l = i + di, j + dj
                    if (di, dj) == (0, 0) or not (0 <= k < rows and 0 <= l < cols) or dem[k][l] == NODATA:
                        continue
                    drop = (dem[i][j] - dem[k][l]) / (cellsize * (2 ** 0.5 if di and dj else 1.0))
                    if drop > best:
                        best, receiver[i][j] = drop, (k, l)
            slope[i][j] = max(best, MIN_SLOPE)
    return receiver, slope


LAKE_ZONE = 10
LAKE_RADIUS = 2  # cells around the outlet
LAKE_TOP_ABOVE_OUTLET = 9.0  # m


def lake_grids(dem, zones):
    """lake_codes, max_ponding_storage (m) and ponding_storage (mm) of the lake at the outlet."""
    rows, cols = len(dem), len(dem[0])
    _, oi, oj = min((dem[i][j], i, j) for i in range(rows) for j in range(cols) if zones[i][j] == LAKE_ZONE)
    top = dem[oi][oj] + LAKE_TOP_ABOVE_OUTLET

    def in_lake(i, j):
        return (zones[i][j] == LAKE_ZONE and abs(i - oi) <= LAKE_RADIUS and abs(j - oj) <= LAKE_RADIUS
                and dem[i][j] < top)

    codes = [[NODATA if dem[i][j] == NODATA else (1.0 if in_lake(i, j) else 0.0) for j in range(cols)]
             for i in range(rows)]
    depth = [[NODATA if dem[i][j] == NODATA else (round(top - dem[i][j], 3) if in_lake(i, j) else 0.0)
              for j in range(cols)] for i in range(rows)]
    water = [[NODATA if dem[i][j] == NODATA else 0.0 for j in range(cols)] for i in range(rows)]
    return codes, depth, water


def topographic_index_and_flow_times(dem, zones, cellsize):
    receiver, slope = d8_receivers(dem, cellsize)
    cells = sorted(((dem[i][j], i, j) for i in range(len(dem)) for j in range(len(dem[0])) if dem[i][j] != NODATA))
    area = [[cellsize * cellsize] * len(dem[0]) for _ in dem]
    for _, i, j in reversed(cells):  # from the top down
        if receiver[i][j]:
            k, l = receiver[i][j]
            area[k][l] += area[i][j]
    times = [[NODATA] * len(dem[0]) for _ in dem]
    for _, i, j in cells:  # from the bottom up: receivers first
        r = receiver[i][j]
        if r is None:
            times[i][j] = cellsize / 2 / FLOW_VELOCITY
            continue
        k, l = r
        step = cellsize * (2 ** 0.5 if k != i and l != j else 1.0) / FLOW_VELOCITY
        times[i][j] = step + (times[k][l] if zones[k][l] == zones[i][j] else 0.0)
    index = [[NODATA if dem[i][j] == NODATA else math.log(area[i][j] / cellsize / slope[i][j])
              for j in range(len(dem[0]))] for i in range(len(dem))]
    return index, times


def main():
    header, dem = read_grid("grids/dem.asc")
    valid = sorted(v for row in dem for v in row if v != NODATA)
    bounds = [valid[len(valid) * k // 4] for k in (1, 2, 3)]

    def zone(z):
        if z == NODATA:
            return NODATA
        return 10.0 * (1 + sum(z >= b for b in bounds))

    def landuse(z):
        if z == NODATA:
            return NODATA
        return 1.0 if z < 250 else (2.0 if z < 400 else 3.0)

    def soil(z):
        if z == NODATA:
            return NODATA
        return 1.0 if z < 300 else 2.0

    middle = len(dem[0]) // 2

    def region(z, column):
        if z == NODATA:
            return NODATA
        return 1.0 if column < middle else 2.0

    write_grid("grids/zones.asc", header, [[zone(z) for z in row] for row in dem])
    write_grid("grids/landuse.asc", header, [[landuse(z) for z in row] for row in dem])
    write_grid("grids/soils.asc", header, [[soil(z) for z in row] for row in dem])
    write_grid("grids/regions.asc", header, [[region(z, j) for j, z in enumerate(row)] for row in dem])
    zones = [[zone(z) for z in row] for row in dem]
    index, times = topographic_index_and_flow_times(dem, zones, float(header[4]))
    write_grid("grids/topographic_index.asc", header, index)
    write_grid("grids/flow_times.asc", header, [[round(t) if t != NODATA else NODATA for t in row] for row in times])
    codes, depth, water = lake_grids(dem, zones)
    write_grid("grids/lake_codes.asc", header, codes)
    write_grid("grids/max_ponding_storage.asc", header, depth)
    write_grid("grids/ponding_storage.asc", header, water)


if __name__ == "__main__":
    main()
