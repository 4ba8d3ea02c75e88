# Example basin: Luxembourg, 500 m cells, four subbasins by elevation band,
# three land uses in up to two vegetation layers, two soil types, two regions.
# Run it from the root of the project:
#   ./build/app/zentrova examples/luxembourg/luxembourg.ctl
# Hourly station data of January 2000 (meteo/, written by make_meteo.py) for
# five variables; the run ends with the data. Every submodel section is
# present and switched off (flow control 0).

$set $base = examples/luxembourg/
$set $time = 60
$set $grids = $base//grids/
$set $out = $base//out/
$set $meteo = $base//meteo/

[output_interval]
24          output control: hours between two progress lines
0           warnings of the meteorological interpolation (0 off, 1 on)
1           unit of routed discharge (0 mm per subbasin, 1 m3/s)
$time       min_to_int_end: minutes from the hour of a record to the end of its step
WriteAsciiGrids = 1
WriteDoubleGrids = 0
InitialStateDirectory = $grids
DefaultOutputDirectory = $out

[output_list]
2           number of subbasins with their own statistics columns
20
40

[coordinates]
49.6        latitude (degrees north)
6.1         longitude (degrees east)
15          reference meridian (degrees east)
0           time shift of the data time to local time (hours)

[meteo_data_count]
5

[meteo_names]
temperature
precipitation
air_humidity
wind_speed
global_radiation

[temperature]
1           interpolation method: 1 idw, 4 thiessen, 9 grids from a grid list
$meteo//temperature.dat
none        regression file (not used by methods 1, 4 and 9)
temperature.asc   result grid
0           grid write code (0: not written)
1.0         scaling factor
temperature.stat 2024   statistics file and code: 2024 daily zone means, 4024 daily zone sums
999         station nodata value: values below -999 or above 999 are missing
2         idw weight
0.5         idw fraction (methods 3 and 11)
40000       maximum distance (m)
0           anisotropy: slope of the main axis (degrees)
1           anisotropy: ratio b/a (1: none)
-60           lower limit of results
-60           replacement below the lower limit (fills cells without a station in reach)
60         upper limit of results
60         replacement above the upper limit
0           climate scenario (0: off)

[precipitation]
1           interpolation method: 1 idw, 4 thiessen, 9 grids from a grid list
$meteo//precipitation.dat
none        regression file (not used by methods 1, 4 and 9)
precipitation.asc   result grid
0           grid write code (0: not written)
1.0         scaling factor
precipitation.stat 4024   statistics file and code: 2024 daily zone means, 4024 daily zone sums
999         station nodata value: values below -999 or above 999 are missing
2         idw weight
0.5         idw fraction (methods 3 and 11)
40000       maximum distance (m)
30           anisotropy: slope of the main axis (degrees)
0.8           anisotropy: ratio b/a (1: none)
0           lower limit of results
0           replacement below the lower limit (fills cells without a station in reach)
200         upper limit of results
200         replacement above the upper limit
0           climate scenario (0: off)

[air_humidity]
4           interpolation method: 1 idw, 4 thiessen, 9 grids from a grid list
$meteo//air_humidity.dat
none        regression file (not used by methods 1, 4 and 9)
air_humidity.asc   result grid
0           grid write code (0: not written)
1.0         scaling factor
air_humidity.stat 2024   statistics file and code: 2024 daily zone means, 4024 daily zone sums
999         station nodata value: values below -999 or above 999 are missing
2         idw weight
0.5         idw fraction (methods 3 and 11)
40000       maximum distance (m)
0           anisotropy: slope of the main axis (degrees)
1           anisotropy: ratio b/a (1: none)
0           lower limit of results
0           replacement below the lower limit (fills cells without a station in reach)
100         upper limit of results
100         replacement above the upper limit
0           climate scenario (0: off)

[wind_speed]
1           interpolation method: 1 idw, 4 thiessen, 9 grids from a grid list
$meteo//wind_speed.dat
none        regression file (not used by methods 1, 4 and 9)
wind_speed.asc   result grid
0           grid write code (0: not written)
1.0         scaling factor
wind_speed.stat 2024   statistics file and code: 2024 daily zone means, 4024 daily zone sums
999         station nodata value: values below -999 or above 999 are missing
1.5         idw weight
0.5         idw fraction (methods 3 and 11)
40000       maximum distance (m)
0           anisotropy: slope of the main axis (degrees)
1           anisotropy: ratio b/a (1: none)
0           lower limit of results
0           replacement below the lower limit (fills cells without a station in reach)
60         upper limit of results
60         replacement above the upper limit
0           climate scenario (0: off)

[global_radiation]
1           interpolation method: 1 idw, 4 thiessen, 9 grids from a grid list
$meteo//global_radiation.dat
none        regression file (not used by methods 1, 4 and 9)
global_radiation.asc   result grid
0           grid write code (0: not written)
1.0         scaling factor
global_radiation.stat 2024   statistics file and code: 2024 daily zone means, 4024 daily zone sums
999         station nodata value: values below -999 or above 999 are missing
2         idw weight
0.5         idw fraction (methods 3 and 11)
40000       maximum distance (m)
0           anisotropy: slope of the main axis (degrees)
1           anisotropy: ratio b/a (1: none)
0           lower limit of results
0           replacement below the lower limit (fills cells without a station in reach)
1400         upper limit of results
1400         replacement above the upper limit
0           climate scenario (0: off)

[zone_grid]
zones.asc

[elevation_model]
dem.asc

[standard_grids]
4           number of standard grids
landuse.asc   landuse   fillcode = 0   writecode = 0
albedo.asc    albedo    fillcode = 0   readcode = 0   defaultValue = 0.2   statfile = albedo.stat   statcode = 2001
soils.asc     soil_types   fillcode = 0
regions.asc   regression_regions   fillcode = 0

[variable_grids]
0

[model_time]
0           start hour
1           start day
1           start month
2000        start year
23          end hour
31          end day
12          end month
2000        end year

[region_transition_distance]
5000        metres

[multilayer_landuse]
3           number of multilayer land uses: the land uses of layers 1 and 2
1 grassland        { Landuse_Layers = 1, -9999; k_extinct = 0.3; LAI_scale = 10; }
2 arable_land      { Landuse_Layers = 2, -9999; k_extinct = 0.3; LAI_scale = 10; }
3 forest_on_grass  { Landuse_Layers = 3, 1; k_extinct = 0.5; LAI_scale = 10; }

[landuse_table]
3           number of land uses
1 grassland 0.20 80 80 75 70 65 60 60 60 65 70 75 80   110 140 270 330   1.0 2.0 3.0 1.5   0.02 0.04 0.06 0.03   0.6 0.8 0.9 0.7   0.2 0.3 0.4 0.3
2 arable    0.18 90 90 80 70 60 55 55 60 70 80 90 90   100 160 220 280   0.5 3.0 4.0 0.5   0.02 0.10 0.20 0.02   0.2 0.8 0.9 0.2   0.2 0.6 0.8 0.2
3 forest    0.12 70 70 65 60 55 50 50 50 55 60 65 70   100 140 280 320   3.0 6.0 6.0 4.0   1.00 1.20 1.20 1.00   0.9 0.9 0.9 0.9   1.0 1.2 1.2 1.0

[soil_table]
2           number of soil types: code, name, field capacity (vol%), total pore volume (vol%), ksat (m/s), suction (mm)
1 loam        28 42 0.00001 300
2 sandy_loam  18 38 0.00005 150

[radiation_correction]
0           flow control parameter (0 off)
$time       time interval in minutes

[precipitation_correction]
0           do_it (0: no correction)
0.5         threshold temperature between rain and snow (degrees C)
1.02        constant of the rain correction
0.01        slope of the rain correction per m/s of wind speed
1.05        constant of the snow correction
0.03        slope of the snow correction per m/s of wind speed

[RegionalSuperposition]
0           flow control parameter (0 off)
$time       time interval in minutes

[evapotranspiration]
0           flow control parameter (0 off)
$time       time interval in minutes

[snow_model]
0           flow control parameter (0 off)
$time       time interval in minutes

[interception_model]
0           flow control parameter (0 off)
$time       time interval in minutes

[soil_model]
0           flow control parameter (0 off)
$time       time interval in minutes

[infiltration_model]
0           flow control parameter (0 off)
$time       time interval in minutes

[routing_model]
0           flow control parameter (0 off)
$time       time interval in minutes

[special_output]
0           flow control parameter (0 off)
$time       time interval in minutes

[substance_transport]
0           number of substances
