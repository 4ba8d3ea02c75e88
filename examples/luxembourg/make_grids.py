#!/usr/bin/env python3
"""Derives the zone and land-use grids of the example basin from grids/dem.asc.

Zones: four elevation bands of about equal area (codes 10, 20, 30, 40, from
the valleys up). Land use (codes of the multilayer land-use table): 1
grassland below 250 m, 2 arable land from 250 m to below 400 m, 3 forest over
grass from 400 m. Soil types: 1 loam below 300 m, 2 sandy loam above.
Regions: 1 west and 2 east of the middle column. Cells outside the country
stay -9999. Run it from this folder; it rewrites the four grids in grids/.
"""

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


if __name__ == "__main__":
    main()
