# The example basin in a cold season: the winter 2000/01 in 6-hourly steps
# with temperature and precipitation from three stations (winter/, made up
# for the example) and the snow model by the degree-day method.
# Run it from the root of the project:
#   ./build/app/zentrova examples/luxembourg/winter.ctl
# The snow grids at the end of the run and the zone statistics of the snow
# storage and of the outflow from the snow cover go to out/.

$set $base = examples/luxembourg/
$set $time = 360
$set $grids = $base//grids/
$set $out = $base//out/
$set $stations = $base//winter/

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
2
[meteo_names]
temperature
precipitation

[temperature]
1           interpolation method: inverse distance weighting
$stations//temperature.dat
none        regression file (not used by this method)
temperature.asc      result grid
0           write code
1           scaling
temperature.stat 0    statistics file and code
9999        nodata of the station files
2           weight (power of the inverse distance)
0.5         fraction
100000      maximum distance (m)
0           slope
1           anisotropy ratio
-60        lower limit
-60        its replacement
1000        upper limit
1000        its replacement
0           no climate scenario

[precipitation]
1           interpolation method: inverse distance weighting
$stations//precipitation.dat
none        regression file (not used by this method)
precipitation.asc      result grid
0           write code
1           scaling
precipitation.stat 0    statistics file and code
9999        nodata of the station files
2           weight (power of the inverse distance)
0.5         fraction
100000      maximum distance (m)
0           slope
1           anisotropy ratio
0        lower limit
0        its replacement
1000        upper limit
1000        its replacement
0           no climate scenario

[zone_grid]
zones.asc

[elevation_model]
dem.asc

[standard_grids]
5           number of standard grids
landuse.asc   landuse   fillcode = 0   writecode = 0
albedo.asc    albedo    fillcode = 0   readcode = 0   defaultValue = 0.2   statfile = albedo.stat   statcode = 2001
soils.asc     soil_types   fillcode = 0
regions.asc   regression_regions   fillcode = 0
zones.asc     zonegrid_soilmodel   fillcode = 0

[variable_grids]
0

[model_time]
0           start hour
1           start day
12          start month
2000        start year
18          end hour
28          end day
2           end month
2001        end year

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
1           flow control parameter (0 off)
$time       time interval in minutes
1           method: degree-day
1.0         transzone: half width of the rain/snow transition (K)
0.5         T0R: rain/snow threshold (degrees C)
0.0         T0: melt threshold (degrees C)
0.1         CWH: liquid water holding capacity (share of the solid storage)
0.5         CRFR: refreezing coefficient
3.0         C0: degree-day factor (mm per degree C and day)
2.0         C1: temperature-wind base factor
0.5         C2: temperature-wind wind factor
0.01        z0: roughness length (not used)
1.0         RMFMIN: seasonal radiation melt factor, minimum
3.0         RMFMAX: seasonal radiation melt factor, maximum
0.45        ALBsnow_min
0.90        ALBsnow_max
rain.asc                 rain grid
0                        its write code
p_rain.stat 0            rain statistics and code
snow.asc                 snow grid
0                        its write code
p_snow.stat 0            snow statistics and code
snowdays.asc             snow days grid
3                        its write code (3: at the end of the run)
snowdays.stat 0          snow days statistics and code
snowage.asc              snow age grid
3                        its write code
snowage.stat 0           snow age statistics and code
snow_albedo.stat 0       albedo statistics and code
snow_outflow.asc         outflow from the snow cover
0                        its write code
snow_outflow.stat 2001   outflow statistics and code (2001: every zone, every step)
snow_melt.asc            outflow after melt only
0                        its write code
snow_melt.stat 0         its statistics and code
snow_solid.asc           solid snow storage
3                        its write code
snow_liquid.asc          liquid snow storage
3                        its write code
snow_storage.stat 2001   total snow storage statistics and code
snow_total.asc           total snow storage
3                        its write code
0                        readgrid: 1 starts from the storage grids of an earlier run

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
