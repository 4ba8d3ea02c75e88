# Example basin: Luxembourg, 500 m cells, four subbasins by elevation band,
# three land uses in up to two vegetation layers, two soil types, two regions.
# Run it from the root of the project:
#   ./build/app/zentrova examples/luxembourg/luxembourg.ctl
# Hourly station data of January 2000 (meteo/, written by make_meteo.py) for
# five variables; the run ends with the data. The radiation correction
# (with terrain shading), the precipitation correction, one regional
# superposition, evapotranspiration, interception, the soil and
# infiltration models and discharge routing are on; every other submodel
# section is present and switched off (flow control 0).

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
0.01        scaling factor: per cent to a fraction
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
7           number of standard grids
landuse.asc   landuse   fillcode = 0   writecode = 0
albedo.asc    albedo    fillcode = 0   readcode = 0   defaultValue = 0.2   statfile = albedo.stat   statcode = 2001
soils.asc     soil_types   fillcode = 0
regions.asc   regression_regions   fillcode = 0
zones.asc     zonegrid_soilmodel   fillcode = 0
topographic_index.asc   topographic_faktor   fillcode = 0
flow_times.asc   flow_times   fillcode = 0

[variable_grids]
1           number of variable grids
soil_storage.asc   soil_storage   0   0.6   file, identifier, fill code, initial value
3           write code (3: at the end of the run)
0           read code (1: read the file; 0: start from the initial value)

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
1           flow control parameter (1: the correction grid goes to evapotranspiration and snow)
$time       time interval in minutes
2           method: 1 shading, 2 shading and temperature, 3 slope only, 4 slope and temperature
corr_temperature.asc   file of the corrected temperature
0           its write code (0: not written)
2.0         spread factor of the temperature correction (K per unit of ln factor)
radiation_correction.asc   file of the correction factor
73          its write code (3: at the end of the model period, 70: monthly means)
shadow.asc  file of the shading of every sub-step
0           its write code
1           steps per computation
4           sub-steps per step (1..99)

[precipitation_correction]
1           do_it (1: correct; the superposition is on, so the precipitation grid is corrected)
0.5         threshold temperature between rain and snow (degrees C)
1.02        constant of the rain correction
0.01        slope of the rain correction per m/s of wind speed
1.05        constant of the snow correction
0.03        slope of the snow correction per m/s of wind speed

[RegionalSuperposition]
1           flow control parameter
$time       time interval in minutes
NumberOfEntities = 1;   one instance
precipitation_regional {
  entityinputgrid = precipitation; regions = 1, 2; weights = 1.0, 1.0;
  outputgrid = precipitation_regional.asc; writecode = 0;
  outputtable = precipitation_regional.stat; statcode = 2024;
}

[evapotranspiration]
1           flow control parameter (0 off)
$time       time interval in minutes
1           method: 1 Penman-Monteith per vegetation layer, 2 HAMON, 3 WENDLING, 4 HAUDE (2-4: daily, one layer)
1.0 1.0 1.1 1.2 1.2 1.2 1.2 1.2 1.2 1.1 1.0 1.0
0.22 0.22 0.22 0.29 0.29 0.28 0.26 0.25 0.23 0.22 0.22 0.22
0.5         fk: coast factor of WENDLING; above: 12 PEC values of HAMON, 12 fh factors of HAUDE
etp.asc     potential transpiration grid (layers: etp_Layer_1.asc, ...)
0           its write code (0: not written)
etp.stat 4024   its statistics file and code: 4024 daily zone sums
etr.asc     real evapotranspiration grid (layer 0: the cell total)
0           its write code
etr.stat 4024   its statistics file and code
evap.asc    potential soil evaporation grid
0           its write code
evap.stat 4024   its statistics file and code
evar.asc    real soil evaporation grid
0           its write code
evar.stat 4024   its statistics file and code
evsnow.asc  snow evaporation grid
0           its write code
evsnow.stat 0   its statistics file and code (0: none)
eip.asc     potential interception evaporation grid
0           its write code
eip.stat 4024   its statistics file and code
rgex.stat 2024   statistics of the exposition-corrected global radiation: daily zone means
0.23 0.5 0.27 0   a0..a3: relative global radiation = a0 + a1 S + a2 S^2 + a3 S^3 (S relative sunshine)
0.072 -0.808 1.749 -0.239   CS0..CS3: relative sunshine from relative global radiation
0.7 0.05    transmissivity of the clear sky: mean and annual amplitude
1000        elevation scale of the temperature amplitude (m)
6 7 8 9 10 10 10 10 9 8 6 5   monthly temperature amplitudes (K, daily steps only)
0.6 0.0     share of the amplitude of the day, its annual variability
cloudiness.stat 2024   statistics of the cloudiness: daily zone means

[snow_model]
0           flow control parameter (0 off)
$time       time interval in minutes

[interception_model]
1           flow control parameter (0 off)
$time       time interval in minutes
2           method: 1 evaporation against the potential transpiration, 2 against the interception demand
throughfall.asc   throughfall grid (layer 0: the water leaving the lowest layer)
0           its write code
throughfall.stat 4024   its statistics file and code: daily zone sums
ei.asc      interception evaporation grid
0           its write code
ei.stat 4024   its statistics file and code
si.asc      interception storage grid
0           its write code
si.stat 2024   its statistics file and code: daily zone means
0.2         SIdicke: storage per unit of leaf area index (mm) where the land use gives no capacity
0           1: read the storage grids (si.asc, si_Layer_1.asc, ...) at the start

[soil_model]
1           flow control parameter (0 off)
$time       time interval in minutes
2           method: 2 with the delayed base flow QBB
sd.asc      saturation deficit grid
73          its write code (3: at the end of the model period, 70: monthly means)
suz.asc     drainage storage grid
3           its write code
sif.asc     interflow storage grid
3           its write code
sbia.asc    grid of the relative content of the inactive soil storage
3           its write code
nfkia.asc   grid of the capacity of the inactive soil storage
3           its write code
ssp.asc     saturated soil partition grid
3           its write code
qd.asc      direct flow grid
0           its write code
qi.asc      interflow grid
0           its write code
peakflow.asc   largest direct flow of every cell (written at the end)
qd.stat     2024    statistics of direct flow (daily zone means)
qi.stat     2024    interflow
qb.stat     2024    base flow
qbb.stat    2024    delayed base flow
qg.stat     2001    total runoff (hourly zone means)
sb.stat     2024    soil storage
suz.stat    2024    drainage storage
sif.stat    2024    interflow storage
sd.stat     2024    saturation deficit
10  40      subbasin codes: 10 to 30 take the values of 10
0.02    0.03    m: recession parameter (m)
3e-6    3e-6    Tkorr: scaling of the transmissivity
1       1       Kkorr: scaling of the vertical conductivity
3       5       k_ELS_QD: recession constant of direct flow (h)
20      25      SHmax: interflow storage capacity (mm)
24      36      k_ELS_QI: recession constant of interflow (h)
200     300     k_ELS_QBB: recession constant of the delayed base flow (h)
0.002   0.002   alpha: delayed base flow input at saturation (mm/h)
0.01    0.01    QBBini: initial delayed base flow (mm per step)
0       0       SUZini: initial interflow storage (mm)
0.3     0.3     SDini: initial saturation deficit (fraction of the available soil moisture)
4       4       Pgrenz: macropore threshold of the water input (mm/h)
0.2     0.2     Rrueck: reinfiltration fraction
0       0       QDsnow: surface runoff fraction of snowmelt
0           read control parameter for storage grids (0: cold start)
storage.ftz   storage content file (written into the output directory)

[infiltration_model]
1           flow control parameter (0 off)
$time       time interval in minutes
infex.asc   infiltration excess grid
0           its write code
infex.stat  2024    statistics of the infiltration excess (daily zone means)
satt.asc    saturation marker grid
0           its write code
0.2         fraction of the excess that infiltrates through macropores

[routing_model]
1           flow control parameter (0 off, 1 on; needs the soil model)
$time       time interval in minutes
1 1000 50 2                 qmin and qmax (l/s/km2), intervals of the waterlevel-discharge tables, time sub-intervals
routed_discharge.stat 2001  routed-discharge statistics: file and code (subbasin means of every step)
observed_discharge.txt      observed discharge at the outlet, m3/s (in the InitialStateDirectory)
1                           column descriptors (subbasin code and column of the observed table, one pair a line)
10 1
0                           steps before the goodness-of-fit sums begin
TG 30 A=1284 f=1 OL 40 kh=2 kv=10 bm=8 bf=40 dm=1.5 mm=30 mf=15 s=0.004 l=18000 ac=642
   AL 1 = intern 2 0.3 5 m3/s   diversion: above 2 m3/s, 30 % of the flow, at most 5 m3/s, to inflow 1
TG 20 A=1927 f=1 OL 30 kh=3 kv=12 bm=12 bf=60 dm=2 mm=30 mf=15 s=0.002 l=22000 ac=1284
TG 10 A=2568 f=1 OL 20 kh=4 kv=15 bm=18 bf=80 dm=2.5 mm=32 mf=15 s=0.001 l=25000 ac=1927
   ZL 1 = intern kh=1 kv=2 bm=4 bf=4 dm=2 mm=60 mf=60 s=0.002 l=30000 ac=100   the diversion canal
  SP 1 file = reservoir_1.txt V0 = 5e6 C0 = 0 0 0 0 0 0 0 0 0 dTmin = 600   (a reservoir at the outlet of the valleys)
end of the routing descriptions: the band of the hills flows through the lower bands to the valleys;
a canal diverts water of the hills past the middle band straight to the valleys

[abstraction_rule_reservoir_1]
5 1 182     table rows, then the first day of each period: winter from day 1, summer from day 182
0     0    0      stored volume (m3), release (m3/s) in winter and in summer
2e6   2    1
5e6   10   5
1e7   40   20
6e7   100  60

[special_output]
0           flow control parameter (0 off)
$time       time interval in minutes

[substance_transport]
0           number of substances
