#!/usr/bin/env python3
"""Writes the first inputs of every harness into <corpus>/<harness>/: small
sound files of each reader, from which the fuzzer starts."""
import os
import struct
import sys

GRID_HEADER = "ncols 4\nnrows 3\nxllcorner 2612345.5\nyllcorner 1234567.25\ncellsize 25\nnodata_value -9999\n"
GRID_ROWS = "1 2 3 4\n5 -9999 7 8\n9 10 11 12\n"
BINARY_HEADER = [4, 3, 2612345.5, 1234567.25, 25, -9999, 11, 1, 12, 77, 7, 1]


SOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
EXAMPLES = os.path.join(SOURCES, "examples")


def example_lines(basin, control):
    """The lines of an example control file. The harnesses skip inputs with a "/" (a path out of their
    directory), so the comments say "m3|s" for "m3/s"."""
    with open(os.path.join(EXAMPLES, basin, control)) as f:
        return f.read().replace("/", "|").splitlines()


def example_section(basin, control, name):
    """The body of the section [name] of an example control file, up to the next blank line."""
    lines = example_lines(basin, control)
    start = lines.index("[" + name + "]") + 1
    end = next((k for k in range(start, len(lines)) if not lines[k].strip()), len(lines))
    return "\n".join(lines[start:end]) + "\n"


def example_sections(basin, control, *names):
    """The sections [name] of an example control file as the preprocessed copy holds them: the symbol of the
    time interval replaced by its value, the file names without their directories."""
    text = "".join("[" + name + "]\n" + example_section(basin, control, name) for name in names)
    for symbol in ("$meteo||", "$grids||", "$out||"):
        text = text.replace(symbol, "")
    return text.replace("$time", "60")


def example_part(basin, control, keyword):
    """The first description line of an example control file that holds the part keyword."""
    return next(line.strip() for line in example_lines(basin, control) if line.strip().startswith(keyword + " "))


def variants(text, changes, prefix=b""):
    """Copies of a sound input, each with one text replaced: {name: (old, new)}."""
    missing = [name for name, (old, _) in changes.items() if old not in text]
    if missing:
        raise ValueError("variants whose text is not in the input: " + ", ".join(missing))
    return {name: prefix + text.replace(old, new, 1).encode() for name, (old, new) in changes.items()}


def binary(fmt, values):
    return b"".join(struct.pack(fmt, v) for v in values)


def basin_zones():
    """The zone grid of the settings tests: rows 5..10 and columns 41..48 of the test elevation model, zone 7
    in columns 1..4 and zone 3 east of them where the model has data."""
    with open(os.path.join(SOURCES, "tests", "data", "luxembourg_dem.asc")) as f:
        words = f.read().split()
    header = {words[k]: float(words[k + 1]) for k in range(0, 12, 2)}
    ncols, nrows = int(header["ncols"]), int(header["nrows"])
    values = [float(w) for w in words[12:]]
    nodata = header["nodata_value"]
    rows = [[nodata if values[(r - 1) * ncols + c - 1] == nodata else (7.0 if c - 41 < 4 else 3.0)
             for c in range(41, 49)] for r in range(5, 11)]
    return {"ncols": 8, "nrows": 6, "xll": header["xllcorner"] + 40 * header["cellsize"],
            "yll": header["yllcorner"] + (nrows - 10) * header["cellsize"], "cellsize": header["cellsize"],
            "nodata": nodata, "rows": rows}


def zone_text(grid):
    head = "ncols\t%d\nnrows\t%d\nxllcorner\t%r\nyllcorner\t%r\ncellsize\t%g\nnodata_value\t%g\n" % (
        grid["ncols"], grid["nrows"], grid["xll"], grid["yll"], grid["cellsize"], grid["nodata"])
    return head + "".join("\t".join("%g" % v for v in row) + "\n" for row in grid["rows"])


def seeds():
    values = [1, 2, 3, 4, 5, -9999, 7, 8, 9, 10, 11, 12]
    stack = ("stack_ncols 4\nnrows 3\nxll 2612345.5\nyll 1234567.25\ncs 25\nnodata -9999\ncnt 0\nmin 0\nmax 0\n"
             "sum 0\naverage 0\nnumlevels 2\n" + GRID_ROWS + GRID_ROWS)
    yield "grid_files", {
        "text": b"\x00" + (GRID_HEADER + GRID_ROWS).encode(),
        "text_filled": b"\x02" + (GRID_HEADER + GRID_ROWS).encode(),
        "double": b"\x00" + binary("<d", BINARY_HEADER + values),
        "float": b"\x00" + binary("<f", BINARY_HEADER + values),
        "stack_text": b"\x01" + stack.encode(),
        "stack_double": b"\x01" + binary("<d", BINARY_HEADER[:11] + [2] + values + values),
    }
    yield "table_file_buffer", {
        "table": b"title\nYY MM DD HH a b\n2000 1 1 0 1.5 2\n2000 1 1 1 -9999 3\n2000 1 1 2\n 4 5\n",
        "not_finite": b"2000 1 1 0 nan inf\n2000 1 1 1 -inf 1e308\n",
    }
    stations = ("temperature\nYY MM DD HH 300 400 500\nx x x x 1000 2000 3000\ny y y y 100 200 300\n"
                "names a b c\n1999 12 31 23 1 2 3\n2000 1 1 0 1 2 3\n2000 1 1 1 4 -9999 6\n2000 1 1 2 7 8 9\n")
    # Numbers a reader must refuse or take as missing: not finite, beyond a
    # double, beyond the station nodata value, dates beyond the date key.
    hostile = stations.replace(" 400 ", " nan ").replace(" 2000 3000", " inf 3000").replace(" 300\n", " -1e999\n")
    hostile_rows = stations.replace("2000 1 1 1 4 -9999 6", "2000 1 1 1 inf -nan 1e400").replace(
        "2000 1 1 2 7 8 9", "2000 99999999999 1 2 7 8 9")
    yield "station_file", {
        "plain": b"\x00" + stations.encode(),
        "additional": b"\x01" + stations.replace("HH ", "HH extra ").replace("x x x x ", "x x x x x ")
        .replace("y y y y ", "y y y y y ").replace(" 0 1 2", " 0 q 1 2").encode(),
        "dos": b"\x00" + stations.replace("\n", "\r\n").encode(),
        "hostile_header": b"\x00" + hostile.encode(),
        "hostile_rows": b"\x00" + hostile_rows.encode(),
    }
    row = " 1 0.1 500 2 0.2 1000 3 0.3 1 0.01 0.02\n"
    hostile_row = " nan 0.1 500 inf 0.2 1e400 3 0.3 -inf 0.01 0.02\n"
    yield "regression_file", {
        "text": ("jr mo tg\n1999 12 31 23" + row + "2000 1 1 0" + row + "2000 1 1 1" + row + "0 0 0 0" + row).encode(),
        "binary": binary("<q", [2000, 1, 1, 0]) + binary("<d", [1, 0.1, 500, 2, 0.2, 1000, 3, 0.3, 1, 0.01, 0.02])
        + binary("<q", [2000, 1, 1, 1]) + binary("<d", [0] * 11),
        "text_hostile": ("jr mo tg\r\n2000 1 1 0" + row + "2000 1 1 1" + hostile_row + "99999999999 1 1 2" + row)
        .encode(),
        "binary_hostile": binary("<q", [2000, 1, 1, 0]) + binary("<d", [1, 0.1, 500, 2, 0.2, 1000, 3, 0.3, 1, 0, 0])
        + binary("<q", [2000, 1, 1, 1]) + binary("<d", [float("nan"), float("inf"), -float("inf")] + [0] * 8)
        + binary("<q", [2 ** 62, 1, 1, 2]) + binary("<d", [0] * 11),
    }
    grid_list = "grid list\nline 2\nline 3\nline 4\nYY MM DD HH grid\n1999 12 31 23 a.asc\n2000 1 1 0 a.asc\n" \
                "2000 1 1 1 b.asc rest\n\n2000 1 1 2 c.asc\n0 0 0 0 end.asc\n"
    yield "grid_list", {
        "plain": b"\x00" + grid_list.encode(),
        "additional": b"\x01" + grid_list.replace(" 0 a.asc", " 0 x a.asc").replace(" 1 b.asc", " 1 y b.asc")
        .replace(" 2 c.asc", " 2 z c.asc").replace(" 23 a.asc", " 23 w a.asc").encode(),
        "dos": b"\x00" + grid_list.replace("\n", "\r\n").encode(),
        "hostile_dates": b"\x00" + grid_list.replace("2000 1 1 1", "2000 1 1 99999999999").replace(
            "2000 1 1 2", "nan inf 1 2").encode(),
    }
    landuse = ("[landuse_table]\n2 land uses\n1 grassland 0.20 80 80 75 70 65 60 60 60 65 70 75 80 110 140 270 330 "
               "1.0 2.0 3.0 1.5 0.02 0.04 0.06 0.03 0.6 0.8 0.9 0.7 0.2 0.3 0.4 0.3\n"
               "2 forest { method = VariableDayCount; RootDist = 1.5; JulDays = 1 100 200 366;\n"
               "  Albedo = 0.1 0.2 0.3 0.4; rsc = 50 60 70 80; LAI = 1 2 3 4; Z0 = 0.1 0.2 0.3 0.4;\n"
               "  VCF = 0.5 0.6 0.7 0.8; RootDepth = 0.2 0.4 0.6 0.8; AltDep = 0 0 0 0; }\n[next]\n")
    soil = ("[soil_table]\n2 soil types\n1 loam 28 42 0.00001 300\n"
            "7 soil7 { method = MultipleHorizons; layers = 1; ksat = 1; thickness = 0.1; theta_sat = 0.4; "
            "theta_res = 0.05; alpha = 0.5; Par_n = 2; }\n[next]\n")
    multilayer = ("[multilayer_landuse]\n2 multilayer land uses\n"
                  "1 grassland { Landuse_Layers = 1, -9999; k_extinct = 0.3; LAI_scale = 10; }\n"
                  "3 forest_on_grass { Landuse_Layers = 3, 1; k_extinct = 0.5; LAI_scale = 10; }\n[next]\n")
    yield "land_tables", {"landuse": b"\x00" + landuse.encode(), "soil": b"\x01" + soil.encode(),
                          "multilayer": b"\x02" + multilayer.encode()}
    yield "control_symbols", {
        "symbols": b"$set $dir = /data/\n$set $n = 5\n[section]\n$dir//file.txt\nvalue $n # comment\n",
        "non_finite": b"$set $a = nan\n$set $b = -inf\n$set $c = 1e400\n$set $d = nan\n[section]\n$a\n$b $c\n$d\n",
    }
    control = ("[output_interval]\n1\n0\n0\n60\n\n[output_list]\n0\n[coordinates]\n49.6\n6.1\n15\n0\n"
               "[meteo_data_count]\n0\n[meteo_names]\n[zone_grid]\nzones.asc\n[elevation_model]\ndem.asc\n"
               "[standard_grids]\n0\n[variable_grids]\n0\n[model_time]\n0\n1\n1\n2000\n23\n31\n12\n2000\n"
               "[landuse_table]\n0\n[soil_table]\n0\n[radiation_correction]\n0\n"
               "[region_transition_distance]\n1000\n[substance_transport]\n0\n")
    # Numbers that are not finite or lie outside what a setting can take.
    outside = {
        "latitude_nan": ("49.6\n", "nan\n"),
        "min_to_int_end_inf": ("0\n60\n", "0\ninf\n"),
        "transition_minus_inf": ("[region_transition_distance]\n1000", "[region_transition_distance]\n-inf"),
        "overflowing_longitude": ("6.1\n", "1e400\n"),
        "standard_grid_count": ("[standard_grids]\n0", "[standard_grids]\n2000000000"),
        "variable_grid_count": ("[variable_grids]\n0", "[variable_grids]\n-2000000000"),
        "soil_moisture_above_one": ("[variable_grids]\n0",
                                    "[variable_grids]\n1\nsb.asc soil_storage 0 1.6\n0\n0"),
    }
    coupling = control + ("[ExternalCoupling]\n1\nsema.txt\n250\nD\n60\n2\ngw.asc head 1 0  gw2.asc level 2 1\n1\n"
                          "rch.asc recharge 1\n0\ninform.txt\nready\n")
    outside_coupling = {
        "coupling_wait_nan": ("sema.txt\n250", "sema.txt\nnan"),
        "coupling_step_inf": ("D\n60", "D\ninf"),
        "coupling_grid_count": ("D\n60\n2", "D\n60\n2000000000"),
        "coupling_fill_code_huge": ("head 1 0", "head 99999999999 0"),
    }
    yield "settings_startup", dict({"minimal": control.encode(), "coupling": coupling.encode()},
                                   **variants(control, outside), **variants(coupling, outside_coupling))
    soil_rows = "".join("0.03\t0.03\t(row %d)\n" % k for k in range(14))
    soil = ("[soil_model]\n2 (number of subasins)\n3\t7\t(code)\n" + soil_rows +
            "1 2 (zone 1 and maxzeit)\n 1.0 0.5 2.0 0.5 1.0 (z)\n 1.0 0.5 2.0 0.5 1.0 (z)\n 0.1 (QD[1])\n"
            "2 3 (zone 2 and maxzeit)\n 1 1 1 1 1\n 1 1 1 1 1\n 1 1 1 1 1\n 0.2 (QD[2])\n\n")
    # Each section also with numbers that are not finite or out of range,
    # from which the fuzzer mutates on.
    yield "soil_storage", {
        "section": soil.encode(),
        "nan_parameter": soil.replace("0.03\t0.03\t(row 0)", "nan\t0.03\t(row 0)").encode(),
        "inf_zone": soil.replace(" 1.0 0.5 2.0 0.5 1.0 (z)", " inf 0.5 2.0 0.5 1.0 (z)", 1).encode(),
        "negative_qd": soil.replace(" 0.1 (QD[1])", " -0.1 (QD[1])").encode(),
        "share_above_one": soil.replace(" 1.0 0.5 2.0 0.5 1.0 (z)", " 1.0 0.5 2.0 1e308 1.0 (z)", 1).encode(),
        "crlf": soil.replace("\n", "\r\n").encode(),
    }
    routing = ("[routing_model]\n20 (routing subbasin with tributaries 10\n0 1 (tracer/flow index and tributary"
               " subbasin)\n0.5 1.5 2.5 0 0 0\n")
    yield "routing_storage", {
        "section": routing.encode(),
        "nan_queue": routing.replace("0.5 1.5", "nan 1.5").encode(),
        "negative_queue": routing.replace("0.5 1.5", "-0.5 1.5").encode(),
        "infinite_queue": routing.replace("2.5 0", "-inf 0").encode(),
        "huge_queue": routing.replace("2.5 0", "1e309 0").encode(),
    }
    row = "(TG code and Q value)\n"
    snow = ("[snow_model]\n2 (n)\n1\t0.5" + row + "1\t0" + row + "1\t0" + row + "2\t1" + row + "2\t1" + row
            + "2\t1" + row + "\n")
    yield "snow_storage", {
        "section": snow.encode(),
        "nan_outflow": snow.replace("1\t0.5", "1\tnan", 1).encode(),
        "negative_outflow": snow.replace("1\t0.5", "1\t-0.5", 1).encode(),
        "infinite_outflow": snow.replace("2\t1", "2\tinf", 1).encode(),
    }
    reservoir_rule = example_section("luxembourg", "luxembourg.ctl", "abstraction_rule_reservoir_1")
    reservoir = example_part("luxembourg", "luxembourg.ctl", "SP") + "\n" + reservoir_rule
    outside = {
        "volume_nan": ("V0 = 5e6", "V0 = nan"),
        "volume_huge": ("V0 = 5e6", "V0 = 1.7976931348623157e308"),
        "sub_step_tiny": ("dTmin = 600", "dTmin = 1e-300"),
        "release_inf": ("2e6   2    1", "2e6   inf    1"),
        "release_negative": ("2e6   2    1", "2e6   -2    1"),
        "key_negative": ("2e6   2    1", "-2e6   2    1"),
        "slope_beyond_doubles": ("2e6   2    1", "1e-300   1e308    1"),
    }
    yield "reservoir_part", dict({
        "example": reservoir.encode(),
        "one_row": b"SP 2 file = plain.txt V0 = 0 C0 =\n1\n0 5\nWeekDays = 67\nstart_hour = 8\nstop_hour = 24\n",
    }, **variants(reservoir, outside))
    discharge_rule = "3\n0 0\n10 1\n20 3\nTargetCap = 2.5\nWeekDays = 12345\nstart_hour = 8\nstop_hour = 18\n"
    outside = {
        "amount_inf": ("10 1\n", "10 inf\n"),
        "amount_negative": ("10 1\n", "10 -1\n"),
        "discharge_huge": ("20 3\n", "1e308 3\n"),
        "target_cap_nan": ("TargetCap = 2.5", "TargetCap = nan"),
    }
    yield "abstraction_part", dict({
        "intern": (example_part("luxembourg", "luxembourg.ctl", "AL") + "\n").encode(),
        "extern": b"AL 2 = extern out2.txt 0.5 0.8 10 mm\n",
        "extern_not_finite": b"AL 2 = extern out2.txt nan -inf inf mm\n",
        "intern_negative": b"AL 3 = intern -5 -0.5 -1e308 mm\n",
        "from_file": b"AL 5 = from_file input_file = table.txt col = 1 out = out5.txt\n",
        "extern_with_rule": ("AL 7 = extern_with_rule out7.txt\n" + discharge_rule).encode(),
        "intern_with_rule": ("AL 6 = intern_with_rule\n" + discharge_rule).encode(),
        "from_reservoir": ("AL 1 = intern_with_rule_from_reservoir\n" + reservoir_rule
                           + "TargetCap = 100 100\nWeekDays = 67 12345\nstart_hour = 8 0\nstop_hour = 24 12\n").encode(),
    }, **variants("AL 6 = intern_with_rule\n" + discharge_rule, outside))
    table = "YY MM DD HH a b\n1999 12 31 23 9 9\n2000 1 1 0 7 0.5\n2000 1 1 1 7 -9999\n2000 1 1 2 7 -2\n2000 1 1 3 7 1\n"
    outside = {
        "value_nan": ("7 0.5\n", "7 nan\n"),
        "value_inf": ("7 -2\n", "7 inf\n"),
        "value_huge": ("7 1\n", "7 1.7976931348623157e308\n"),
        "value_below_doubles": ("7 1\n", "7 -1e400\n"),
    }
    yield "abstraction_table", dict({"hourly": table.encode()}, **variants(table, outside))
    outside = {
        "release_nan": ("2e6   2    1", "2e6   nan    1"),
        "key_inf": ("2e6   2    1", "inf   2    1"),
        "release_negative": ("2e6   2    1", "2e6   -2    1"),
        "slope_beyond_doubles": ("2e6   2    1", "1e-300   1e308    1"),
    }
    yield "operating_rule", dict({
        "reservoir": b"\x00" + reservoir_rule.encode(),
        "abstraction": b"\x01" + discharge_rule.encode(),
        "target_cap_inf": b"\x01" + discharge_rule.replace("TargetCap = 2.5", "TargetCap = -inf").encode(),
    }, **variants(reservoir_rule, outside, b"\x00"))
    ice_firn = "[ice_firn]\n" + example_section("glacier", "glacier.ctl", "ice_firn")
    static = ice_firn.replace("11          glacier method", "1           glacier method", 1)
    outside = {
        "factor_nan": ("7.0         DDFice", "nan         DDFice"),
        "factor_negative": ("7.0         DDFice", "-7.0        DDFice"),
        "recession_minus_inf": ("5           kice_els", "-inf        kice_els"),
        "outflow_negative": ("0           initial outflow of the ice", "-1          initial outflow of the ice"),
        "firn_levels": ("5 2990 0.5 ", "2000000000 2990 0.5 "),
        "firn_base_inf": ("5 2990 0.5 ", "5 inf 0.5 "),
        "bands": ("28.5 1.36 3 1 ", "28.5 1.36 2000000000 1 "),
        "band_weight": ("28.5 1.36 3 1 ", "28.5 1.36 3 2000000000 "),
        "scaling_nan": ("28.5 1.36 3 1 ", "nan 1.36 3 1 "),
    }
    yield "ice_firn", dict({"dynamic": b"\x01" + ice_firn.encode(), "static": b"\x00" + static.encode()},
                           **variants(ice_firn, outside, b"\x01"))
    snow = example_sections("glacier", "glacier.ctl", "snow_model", "permafrost")
    outside = {
        "degree_day_nan": ("4.0         C0", "nan         C0"),
        "holding_capacity_negative": ("0.1         CWH", "-0.1        CWH"),
        "refreezing_above_one": ("0.5         CRFR", "1e308       CRFR"),
        "melt_threshold_inf": ("0.0         T0:", "inf         T0:"),
        "transition_negative": ("1.0         transzone", "-1.0        transzone"),
        "method_outside": ("1           method: degree-day", "2000000000  method: degree-day"),
        "interval_zero": ("60       time interval", "0        time interval"),
        "snow_free_swe_nan": ("5           Max_SWE_SnowFree", "nan         Max_SWE_SnowFree"),
        "refreeze_age_negative": ("20          Min_Snow_Age_Refreeze", "-20         Min_Snow_Age_Refreeze"),
    }
    yield "snow_section", dict({"glacier": snow.encode()}, **variants(snow, outside))
    soil = example_sections("luxembourg", "luxembourg.ctl", "soil_model", "infiltration_model").replace(
        "10  40      subbasin codes", "3   7       subbasin codes")
    outside = {
        "recession_nan": ("0.02    0.03    m:", "nan     0.03    m:"),
        "capacity_negative": ("20      25      SHmax", "-20     25      SHmax"),
        "deficit_share_above_one": ("0.3     0.3     SDini", "1.5     0.3     SDini"),
        "direct_recession_inf": ("3       5       k_ELS_QD", "inf     5       k_ELS_QD"),
        "reinfiltration_huge": ("0.2     0.2     Rrueck", "1e308   0.2     Rrueck"),
        "initial_flow_negative": ("0.01    0.01    QBBini", "-0.01   0.01    QBBini"),
        "method_outside": ("2           method: 2", "-2147483649 method: 2"),
        "macropores_nan": ("0.2         fraction of the excess", "nan         fraction of the excess"),
        "one_code": ("3   7       subbasin codes", "3           subbasin codes"),
    }
    yield "soil_section", dict({"luxembourg": soil.encode()}, **variants(soil, outside))
    evapotranspiration = example_sections("luxembourg", "luxembourg.ctl", "evapotranspiration")
    interception = example_sections("luxembourg", "luxembourg.ctl", "interception_model")
    outside = {
        "pec_nan": ("1.0 1.0 1.1 1.2", "nan 1.0 1.1 1.2"),
        "transmissivity_inf": ("0.7 0.05    transmissivity", "inf 0.05    transmissivity"),
        "radiation_coefficient_huge": ("0.23 0.5 0.27 0", "-1e308 0.5 0.27 0"),
        "method_zero": ("1           method: 1 Penman", "0           method: 1 Penman"),
        "method_outside": ("1           method: 1 Penman", "99          method: 1 Penman"),
        "interval_negative": ("60       time interval", "-60      time interval"),
        "elevation_scale_zero": ("1000        elevation scale", "0           elevation scale"),
        "share_of_day_above_one": ("0.6 0.0     share", "1e7 0.0     share"),
    }
    storage_depth = {
        "depth_nan": ("0.2         SIdicke", "nan         SIdicke"),
        "depth_negative": ("0.2         SIdicke", "-0.2        SIdicke"),
        "method_outside": ("2           method: 1", "7           method: 1"),
    }
    yield "evaporation_sections", dict({"evapotranspiration": b"\x00" + evapotranspiration.encode(),
                                        "interception": b"\x01" + interception.encode()},
                                       **variants(evapotranspiration, outside, b"\x00"),
                                       **{"interception_" + k: v for k, v in
                                          variants(interception, storage_depth, b"\x01").items()})
    # Three stations within the 3 x 4 cells of 100 m (x 0..400, y 0..300).
    stations = ("temperature\nYY MM DD HH 100 200 300\nYY MM DD HH 50 250 390\nYY MM DD HH 50 150 290\n"
                "YY MM DD HH a b c\n1999 12 31 23 1 2 3\n2000 1 1 0 1 2 3\n2000 1 1 1 4 -9999 6\n"
                "2000 1 1 2 7 8 9\n2000 1 1 3 7 8 9\n")
    temperature = example_sections("luxembourg", "luxembourg.ctl", "temperature") + "#file temperature.dat\n" \
        + stations
    outside = {
        "scaling_nan": ("1.0         scaling factor", "nan         scaling factor"),
        "weight_inf": ("2         idw weight", "inf       idw weight"),
        "distance_negative": ("40000       maximum distance", "-40000      maximum distance"),
        "lower_limit_nan": ("-60           lower limit", "nan           lower limit"),
        "nodata_inf": ("999         station nodata", "inf         station nodata"),
        "method_zero": ("1           interpolation method", "0           interpolation method"),
        "method_outside": ("1           interpolation method", "13          interpolation method"),
        "scenario_count": ("0           climate scenario", "2000000000  climate scenario"),
        "ratio_zero": ("1           anisotropy: ratio", "0           anisotropy: ratio"),
        "station_nan": ("2000 1 1 1 4 -9999 6", "2000 1 1 1 nan inf 6"),
        "dos": ("#file temperature.dat\n", "#file temperature.dat\n" + "\r"),
    }
    grid = "ncols 4\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 100\nnodata_value -9999\n1 2 3 4\n5 6 7 8\n" \
           "9 10 11 12\n"
    grid_list = "grids\n\n\n\nYY MM DD HH grid\n2000 1 1 0 a.asc\n2000 1 1 1 b.asc\n2000 1 1 2 a.asc\n"
    from_grids = temperature.split("#file")[0].replace("1           interpolation method", "9 interpolation method") \
        .replace("temperature.dat", "grids.lst") + "#file grids.lst\n" + grid_list + "#file a.asc\n" + grid \
        + "#file b.asc\n" + grid.replace("5 6 7 8", "nan inf -inf 1e400")
    regression = "jr mo tg\n" + "".join("2000 1 1 %d 1 0.1 500 2 0.2 1000 3 0.3 1 0.01 0.02\n" % h for h in range(4))
    by_regression = temperature.replace("1           interpolation method", "2 interpolation method") \
        .replace("none        regression file", "regression.dat") + "#file regression.dat\n" + regression
    yield "interpolation_section", dict({"idw": temperature.encode(), "grid_list": from_grids.encode(),
                                         "regression": by_regression.encode()}, **variants(temperature, outside))
    correction = example_sections("luxembourg", "luxembourg.ctl", "precipitation_correction")
    radiation = example_sections("luxembourg", "luxembourg.ctl", "radiation_correction")
    superposition = ("[RegionalSuperposition]\n1\n60\nNumberOfEntities = 1;\nsum {\n"
                     "  entityinputgrid = a; regions = 1, 2, 5; weights = 0.5, 0.2, 1.0;\n"
                     "  entityinputgrid = b; regions = 1, 2, 5; weights = 0.5, 0.8, 0.0;\n"
                     "  outputgrid = sum.asc; writecode = 0; outputtable = sum.stat; statcode = 2001;\n}\n")
    corrections = {
        "threshold_nan": ("0.5         threshold", "nan         threshold"),
        "rain_constant_inf": ("1.02        constant", "inf         constant"),
        "snow_constant_negative": ("1.05        constant", "-1.05       constant"),
        "slope_huge": ("0.01        slope", "1e308       slope"),
    }
    radiations = {
        "spread_nan": ("2.0         spread", "nan         spread"),
        "sub_steps_huge": ("4           sub-steps", "2000000000  sub-steps"),
        "method_outside": ("2           method", "0           method"),
        "steps_per_computation_zero": ("1           steps per computation", "0           steps per computation"),
    }
    weights = {
        "weight_nan": ("0.5, 0.2, 1.0", "nan, 0.2, 1.0"),
        "weight_negative": ("0.5, 0.8, 0.0", "1.5, -0.8, 1.0"),
        "weight_huge": ("0.5, 0.2, 1.0", "1e308, 0.2, 1.0"),
        "entities": ("NumberOfEntities = 1", "NumberOfEntities = 2000000000"),
    }
    yield "meteo_corrections", dict({"precipitation": b"\x00" + correction.encode(),
                                     "radiation": b"\x01" + radiation.encode(),
                                     "superposition": b"\x02" + superposition.encode()},
                                    **variants(correction, corrections, b"\x00"),
                                    **variants(radiation, radiations, b"\x01"),
                                    **variants(superposition, weights, b"\x02"))
    with open(os.path.join(EXAMPLES, "luxembourg", "grids", "observed_discharge.txt")) as f:
        observed = "".join(f.readlines()[:8]).replace("/", "|")
    routing = example_sections("luxembourg", "luxembourg.ctl", "routing_model", "abstraction_rule_reservoir_1")
    routing = routing[len("[routing_model]\n"):]
    lakes = routing + example_sections("luxembourg", "luxembourg.ctl", "lake_model")
    routing += "#file observed_discharge.txt\n" + observed
    outside = {
        "area_nan": ("A=1284", "A=nan"),
        "length_huge": ("l=18000", "l=1e12"),
        "recession_negative": ("kh=2 ", "kh=-2 "),
        "slope_inf": ("s=0.004", "s=inf"),
        "volume_negative": ("V0 = 5e6", "V0 = -5e6"),
        "qmin_nan": ("1 1000 50 2", "nan 1000 50 2"),
        "intervals_huge": ("1 1000 50 2", "1 1000 2000000000 2"),
        "outflow_inf": ("C0 = 0 0 0", "C0 = inf 0 0"),
        "diversion_nan": ("intern 2 0.3 5", "intern nan 0.3 5"),
        "observed_nan": ("2000 1 1 1 35.518", "2000 1 1 1 nan"),
    }
    lake = {
        "albedo_nan": ("0.08        Albedo", "nan         Albedo"),
        "roughness_negative": ("0.001       z0", "-0.001      z0"),
        "method_outside": ("1           initialization", "3           initialization"),
    }
    yield "routing_section", dict({"luxembourg": b"\x00" + routing.encode(), "lakes": b"\x01" + lakes.encode()},
                                  **variants(routing, outside, b"\x00"),
                                  **{"lake_" + k: v for k, v in variants(lakes, lake, b"\x01").items()})
    special = ("[special_output]\n1\n60\nnumfiles = 2;\n{\n  header = Precipitation;\n  filename = points.txt;\n"
               "  entity {\n    ID = precipitation;\n    Symbol = P;\n    Xcoords = 3500.5, 3600;\n"
               "    Ycoords = 5200, 5210;\n  }\n}\n{\n  header = Firn;\n  filename = firn.txt;\n  entity {\n"
               "    ID = firn;\n    Symbol = F;\n    Xcoords = 3050;\n    Ycoords = 5950;\n    Level = 2;\n  }\n}\n")
    outside = {
        "x_nan": ("Xcoords = 3500.5", "Xcoords = nan"),
        "y_inf": ("Ycoords = 5200", "Ycoords = inf"),
        "x_huge": ("Xcoords = 3050", "Xcoords = 1e308"),
        "level_negative": ("Level = 2", "Level = -1"),
        "level_huge": ("Level = 2", "Level = 2147483648"),
        "files_huge": ("numfiles = 2", "numfiles = 2000000000"),
    }
    yield "special_output", dict({"two_files": special.encode()}, **variants(special, outside))
    state = "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 100\nnodata_value -9999\n0.5 0.5\n0.5 0.5\n"
    outside = {"nan": ("0.5 0.5\n0.5", "nan 0.5\n0.5"), "negative": ("0.5 0.5\n0.5", "-1 0.5\n0.5"),
               "huge": ("0.5 0.5\n0.5", "1e308 0.5\n0.5"), "share_above_one": ("0.5 0.5\n0.5", "1.5 0.5\n0.5"),
               "nodata": ("0.5 0.5\n0.5", "-9999 0.5\n0.5")}
    binary_state = binary("<d", [2, 2, 0, 0, 100, -9999, 4, 0, 0, 0, 0, 1] + [0.5, 0.5, -0.5, float("nan")])
    yield "state_grids", dict(
        {"soil_binary": b"\x00" + binary_state},
        **{model + "_" + k: v for index, model in enumerate(("soil", "snow", "interception"))
           for k, v in dict({"text": bytes([index]) + state.encode()},
                            **variants(state, outside, bytes([index]))).items()})
    substances = ("[other]\n1\n[substance_transport]\n2   number of substances\n"
                  "Tritium radioactive half_time = 12.3 d evaporating min_conc = 0.5 soilini = 1 gwini = 2 "
                  "statcode = 3 gridcode = 4 path = out statext = .sta gridext = .grd max_conc = 5 mg|l\n"
                  "chloride non_radioactive half_time = 12 d non_evaporating min_conc=0 soilini = 0 gwini = 0 "
                  "statcode = 0 gridcode = 0 path = p statext = s gridext = g max_conc = 7\n[next]\n")
    outside = {
        "half_time_nan": ("half_time = 12.3", "half_time = nan"),
        "soil_inf": ("soilini = 1", "soilini = inf"),
        "groundwater_negative": ("gwini = 2", "gwini = -2"),
        "maximum_huge": ("max_conc = 7", "max_conc = 1e400"),
        "count_huge": ("2   number", "2000000000   number"),
        "count_negative": ("2   number", "-1   number"),
    }
    yield "substance_transport", dict({"two": substances.encode(),
                                       "luxembourg": example_sections("luxembourg", "luxembourg.ctl",
                                                                      "substance_transport").encode()},
                                      **variants(substances, outside))
    zones = basin_zones()
    binary_zones = [zones["ncols"], zones["nrows"], zones["xll"], zones["yll"], zones["cellsize"], zones["nodata"],
                    0, 0, 0, 0, 0, 0] + [v for row in zones["rows"] for v in row]
    text_zones = zone_text(zones)
    first_code = next(v for v in zones["rows"][0] if v != zones["nodata"])
    outside = {
        "code_nan": ("\t%g\t" % first_code, "\tnan\t"),
        "code_huge": ("\t%g\t" % first_code, "\t1e300\t"),
        "code_negative": ("\t%g\t" % first_code, "\t-3\t"),
        "ncols_huge": ("ncols\t8", "ncols\t2000000000"),
        "nrows_nan": ("nrows\t6", "nrows\tnan"),
        "cellsize_inf": ("cellsize\t500", "cellsize\tinf"),
        "nodata_nan": ("nodata_value\t-9999", "nodata_value\tnan"),
    }
    yield "zone_grid", dict({"text": text_zones.encode(), "dos": text_zones.replace("\n", "\r\n").encode(),
                             "double": binary("<d", binary_zones), "float": binary("<f", binary_zones)},
                            **variants(text_zones, outside))
    yield "command_line", {
        "options": b"-diaglevel:INFO\x00-diagfile:diag.xml\x00basin.ctl",
        "same_file": b"-diagfile:basin.ctl\x00basin.ctl\x00other.ctl",
        "empty_level": b"-diaglevel:\x00-diaglevel:fatal\x00x.ctl",
    }


def main():
    corpus = sys.argv[1]
    for harness, files in seeds():
        directory = os.path.join(corpus, harness)
        os.makedirs(directory, exist_ok=True)
        for name, content in files.items():
            with open(os.path.join(directory, "seed_" + name), "wb") as f:
                f.write(content)


if __name__ == "__main__":
    main()
